/*
 * Writes one file to a disc by joining libisofs, which builds the file system image, to libburn,
 * which drives the writer. The constructor takes the drive, prepare() builds the chain from image
 * through fifo to track, session and disc, and start() hands that chain to libburn, whose thread
 * pulls the blocks while poll() reads the progress. State owns the chain and must outlive the
 * writing, so the destructor waits for the drive before freeing it.
 */
#include "platform/cd/DiscWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cstdint>
#include <cstring>
#include <thread>
// libisofs needs the fixed-width integer types declared first.
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

namespace velmora::cd {

using namespace burn;

namespace {

constexpr qint64 kBlock = 2048;
// A CD track is at least 4 seconds long: the drive pads a shorter one to 300 blocks.
constexpr qint64 kMinimumCdTrackBlocks = 300;

struct Libraries
{
    bool started = false;
    QString why;
};

Libraries& libraries()
{
    // The initialiser runs once, even when threads race for the first call, so a failed start is
    // remembered and not tried again.
    static Libraries state = [] {
        Libraries l;
        if (iso_init() < 0) {
            l.why = QStringLiteral("no se pudo iniciar libisofs");
            return l;
        }
        if (!burn_initialize()) {
            l.why = QStringLiteral("no se pudo iniciar libburn");
            return l;
        }
        // Messages are kept for the log rather than printed.
        char queue[] = "NOTE";
        char print[] = "NEVER";
        char prefix[] = "libburn: ";
        burn_msgs_set_severities(queue, print, prefix);
        l.started = true;
        return l;
    }();
    return state;
}

// Takes the messages off libburn's queue, so each is handed out once: text already put in an
// exception does not come back from lastMessages().
QString drainMessages()
{
    QStringList lines;
    char minimum[] = "NOTE";
    char text[BURN_MSGS_MESSAGE_LEN];
    char severity[80];
    int code = 0;
    int os = 0;
    while (burn_msgs_obtain(minimum, &code, text, &os, severity) > 0)
        lines.append(QString::fromLocal8Bit(text));
    return lines.join(QLatin1Char('\n'));
}

// libisofs reads the earlier sessions of an appendable disc through the drive.
int openDrive(IsoDataSource*)
{
    return 1;
}
int closeDrive(IsoDataSource*)
{
    return 1;
}
// libisofs asks by block and libburn reads by byte address: block 16 starts at byte 32768. A short
// read counts as a failure, since the caller expects the full 2048 bytes.
int readDriveBlock(IsoDataSource* source, uint32_t lba, uint8_t* buffer)
{
    auto* drive = static_cast<burn_drive*>(source->data);
    off_t count = 0;
    const int done = burn_read_data(drive, static_cast<off_t>(lba) * kBlock, reinterpret_cast<char*>(buffer),
                                    kBlock, &count, 2);
    return done > 0 && count == kBlock ? 1 : ISO_DATA_SOURCE_FAILURE;
}
// Empty because the drive in source->data belongs to DiscWriter::State and is still needed for the
// writing.
void freeDriveSource(IsoDataSource*) {}

bool isCdProfile(burn_drive* drive)
{
    int profile = 0;
    char name[80];
    burn_disc_get_profile(drive, &profile, name);
    return profile >= 0x08 && profile <= 0x0a;
}

} // namespace

bool initialise(QString* why)
{
    const Libraries& l = libraries();
    if (why)
        *why = l.why;
    return l.started;
}

QList<Drive> drives()
{
    QList<Drive> list;
    if (!initialise())
        return list;
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    // The scan returns zero while it is still running, so it is called again until it finishes.
    while (!burn_drive_scan(&infos, &count))
        std::this_thread::yield();
    for (unsigned int i = 0; i < count; ++i) {
        char address[BURN_DRIVE_ADR_LEN];
        if (burn_drive_get_adr(&infos[i], address) <= 0)
            continue;
        const QString where = QString::fromLocal8Bit(address);
        list.append({where, QStringLiteral("%1 %2 (%3)")
                                .arg(QString::fromLatin1(infos[i].vendor).trimmed(),
                                     QString::fromLatin1(infos[i].product).trimmed(), where)});
    }
    if (infos)
        burn_drive_info_free(infos);
    return list;
}

// The library objects of one writer. The drive handle comes out of info, while image through
// options are rebuilt by each prepare(). Once set, started stays true, which makes the destructor
// wait and lets wroteWell() ask the drive.
struct DiscWriter::State
{
    burn_drive_info* info = nullptr;
    burn_drive* drive = nullptr;
    IsoImage* image = nullptr;
    burn::burn_source* isoSource = nullptr;
    burn::burn_source* fifo = nullptr;
    burn_disc* disc = nullptr;
    burn_session* session = nullptr;
    burn_track* track = nullptr;
    burn_write_opts* options = nullptr;
    qint64 required = 0;
    qint64 available = 0;
    bool started = false;
    bool closeDisc = false;
    QString imageFile; // the file of a "stdio:" pseudo-drive

    // Releases the users before what they draw on: track and session before the fifo, the fifo
    // before the ISO source, the image last. The null tests and resets let it run on a chain built
    // halfway, or twice in a row.
    void freeImage()
    {
        if (options)
            burn_write_opts_free(options);
        if (track)
            burn_track_free(track);
        if (session)
            burn_session_free(session);
        if (disc)
            burn_disc_free(disc);
        if (fifo)
            burn_source_free(fifo);
        if (isoSource)
            burn_source_free(isoSource);
        if (image)
            iso_image_unref(image);
        options = nullptr;
        track = nullptr;
        session = nullptr;
        disc = nullptr;
        fifo = nullptr;
        isoSource = nullptr;
        image = nullptr;
    }
};

DiscWriter::DiscWriter(const QString& address) : m_state(std::make_unique<State>())
{
    QString why;
    if (!initialise(&why))
        throw ECdError(QStringLiteral("Error inicializando GRABADORA CD: %1").arg(why));
    QByteArray where = QFile::encodeName(address);
    if (burn_drive_scan_and_grab(&m_state->info, where.data(), 1) <= 0 || !m_state->info)
        throw ECdError(
            QStringLiteral("No se pudo acceder a la grabadora «%1». %2").arg(address, drainMessages()));
    m_state->drive = m_state->info[0].drive;
    if (address.startsWith(QLatin1String("stdio:")))
        m_state->imageFile = address.mid(6);
}

DiscWriter::~DiscWriter()
{
    // The writing thread still pulls blocks through the fifo, so the drive must be idle before
    // freeImage(); the drive itself is released before the info it came from.
    if (m_state->started)
        waitUntilIdle();
    m_state->freeImage();
    if (m_state->drive)
        burn_drive_release(m_state->drive, 0);
    if (m_state->info)
        burn_drive_info_free(m_state->info);
}

DiscWriter::Preparation DiscWriter::prepare(const QString& file, bool closeDisc)
{
    // An early return or a throw leaves what was built so far in State, for the next prepare() or
    // the destructor to free. The disc object is created after the last early return, so start()
    // still refuses.
    State& s = *m_state;
    s.freeImage();
    s.closeDisc = closeDisc;
    const burn_disc_status status = burn_disc_get_status(s.drive);
    if (status != BURN_DISC_BLANK && status != BURN_DISC_APPENDABLE)
        return Preparation::NotWritable;
    // libburn takes any image file as a blank disc: one that holds data is not, and is never
    // written over.
    if (s.imageFile.size() > 0 && QFileInfo(s.imageFile).size() > 0)
        return Preparation::NotWritable;
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return Preparation::NoFile;

    char volume[] = "COPIA";
    if (iso_image_new(volume, &s.image) < 0)
        throw ECdError(QStringLiteral("No se pudo crear la imagen del CD."));
    s.options = burn_write_opts_new(s.drive);
    burn_write_opts_set_perform_opc(s.options, 0);
    // A disc left open takes later sessions; a medium that cannot (an image file) is closed.
    burn_multi_caps* caps = nullptr;
    bool multi = false;
    if (!closeDisc && burn_disc_get_multi_caps(s.drive, BURN_WRITE_NONE, &caps, 0) > 0 && caps)
        multi = caps->multi_session != 0;
    if (caps)
        burn_disc_free_multi_caps(&caps);
    burn_write_opts_set_multi(s.options, multi ? 1 : 0);
    burn_write_opts_set_underrun_proof(s.options, 1);

    uint32_t sessionStart = 0;
    if (status == BURN_DISC_APPENDABLE) {
        // The new session repeats the directory of the earlier ones, so the disc shows them all.
        int lba = 0;
        int nwa = 0;
        int msc1 = 0;
        // msc1 is where the last session starts, from which the old directory is read; nwa is the
        // next writable address, where the new session begins.
        if (burn_disc_track_lba_nwa(s.drive, s.options, 0, &lba, &nwa) <= 0 ||
            burn_disc_get_msc1(s.drive, &msc1) <= 0)
            return Preparation::NotWritable;
        sessionStart = static_cast<uint32_t>(nwa);
        IsoDataSource source{0, 1, openDrive, closeDrive, readDriveBlock, freeDriveSource, s.drive};
        IsoReadOpts* readOptions = nullptr;
        iso_read_opts_new(&readOptions, 0);
        iso_read_opts_set_start_block(readOptions, static_cast<uint32_t>(msc1));
        IsoReadImageFeatures* features = nullptr;
        const int imported = iso_image_import(s.image, &source, readOptions, &features);
        iso_read_opts_free(readOptions);
        if (features)
            iso_read_image_features_destroy(features);
        if (imported < 0)
            return Preparation::NotWritable;
    }

    IsoDir* root = iso_image_get_root(s.image);
    const QByteArray name = info.fileName().toUtf8();
    IsoNode* old = nullptr;
    // A file imported from an earlier session under the same name is taken out first, since
    // libisofs refuses two nodes of one name in a folder.
    if (iso_dir_get_node(root, name.constData(), &old) == 1 && old)
        iso_node_remove(old);
    IsoNode* node = nullptr;
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    if (iso_tree_add_new_node(s.image, root, name.constData(), path.constData(), &node) < 0)
        return Preparation::NoFile;

    IsoWriteOpts* write = nullptr;
    iso_write_opts_new(&write, 0);
    iso_write_opts_set_joliet(write, 1);
    iso_write_opts_set_joliet_long_names(write, 1);
    iso_write_opts_set_omit_version_numbers(write, 2); // Joliet names as the file is called
    iso_write_opts_set_rockridge(write, 1);
    iso_write_opts_set_iso_level(write, 2);
    if (status == BURN_DISC_APPENDABLE) {
        iso_write_opts_set_appendable(write, 1);
        iso_write_opts_set_ms_block(write, sessionStart);
    }
    ::burn_source* created = nullptr;
    const int made = iso_image_create_burn_source(s.image, write, &created);
    iso_write_opts_free(write);
    if (made < 0)
        throw ECdError(QStringLiteral("No se pudo crear la imagen del CD."));
    // libisofs names this type in the global namespace and libburn's is reached through burn; the
    // cast joins the two names of one structure.
    s.isoSource = reinterpret_cast<burn::burn_source*>(created);

    // Holds 1024 chunks of 2048 bytes, 2 MiB, to even out pauses in reading the file while the
    // drive writes.
    s.fifo = burn_fifo_source_new(s.isoSource, kBlock, 1024, 0);
    s.disc = burn_disc_create();
    s.session = burn_session_create();
    burn_disc_add_session(s.disc, s.session, BURN_POS_END);
    s.track = burn_track_create();
    burn_track_define_data(s.track, 0, 0, 1, BURN_MODE1);
    burn_track_set_source(s.track, s.fifo);
    burn_session_add_track(s.session, s.track, BURN_POS_END);

    const qint64 bytes = s.isoSource->get_size(s.isoSource);
    // Rounds up to whole blocks: 4097 bytes give (4097 + 2047) / 2048 = 3. On a CD an image of 200
    // blocks then counts as 300. The free space below is rounded down instead.
    s.required = (bytes + kBlock - 1) / kBlock;
    if (isCdProfile(s.drive))
        s.required = std::max(s.required, kMinimumCdTrackBlocks);
    s.available = static_cast<qint64>(burn_disc_available_space(s.drive, s.options)) / kBlock;
    return Preparation::Ready;
}

qint64 DiscWriter::requiredBlocks() const
{
    return m_state->required;
}

qint64 DiscWriter::freeBlocks() const
{
    return m_state->available;
}

void DiscWriter::start()
{
    State& s = *m_state;
    if (!s.disc)
        throw ECdError(QStringLiteral("No hay imagen que grabar."));
    char reasons[BURN_REASONS_LEN];
    // Picks a write type that suits both options and disc; when none does, reasons holds the
    // explanation shown to the user.
    if (burn_write_opts_auto_write_type(s.options, s.disc, reasons, 0) == BURN_WRITE_NONE)
        throw ECdError(
            QStringLiteral("El disco no admite la grabación: %1").arg(QString::fromLocal8Bit(reasons)));
    burn_drive_set_speed(s.drive, 0, 0);
    burn_disc_write(s.options, s.disc);
    s.started = true;
    // Waits until the writing thread has got past its start, so the first poll() sees a drive at
    // work or already finished.
    while (burn_drive_get_status(s.drive, nullptr) == BURN_DRIVE_SPAWNING)
        std::this_thread::yield();
}

DiscWriter::Status DiscWriter::poll()
{
    Status status;
    burn_progress progress{};
    const burn_drive_status state = burn_drive_get_status(m_state->drive, &progress);
    status.busy = state != BURN_DRIVE_IDLE;
    status.closing = state == BURN_DRIVE_CLOSING_SESSION || state == BURN_DRIVE_CLOSING_TRACK ||
                     state == BURN_DRIVE_WRITING_LEADOUT;
    status.bytesWritten = static_cast<qint64>(progress.sector) * kBlock;
    // An idle drive reports the full prepared size, 300 blocks as 614400 bytes, so progress ends
    // complete even if the last reading fell short. Success is a separate question, answered by
    // wroteWell().
    if (!status.busy)
        status.bytesWritten = m_state->required * kBlock;
    return status;
}

void DiscWriter::waitUntilIdle()
{
    while (burn_drive_get_status(m_state->drive, nullptr) != BURN_DRIVE_IDLE)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

bool DiscWriter::wroteWell()
{
    return m_state->started && burn_drive_wrote_well(m_state->drive) == 1;
}

QString DiscWriter::lastMessages()
{
    return drainMessages();
}

} // namespace velmora::cd
