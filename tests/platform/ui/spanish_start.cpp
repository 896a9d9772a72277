// The program's start as far as its language goes, for SpanishStartTest: it starts as the program
// does (QApplication, then the Spanish setting the program makes) and prints, one "name|text" line
// each, what a person reads in a file dialog, a calendar, a date and an amount. Run with the
// machine's locale variables unset.
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/Spanish.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <cstdio>
#include <utime.h>

namespace {

void print(const char* name, const QString& text)
{
    std::printf("%s|%s\n", name, text.toUtf8().constData());
}

// Answers every file dialog with its real window.
class RealFileDialogs : public velmora::ui::DialogScript
{
public:
    int answer(velmora::ui::DialogRequest&, QString&) override
    {
        return velmora::ui::DialogRunner::kRealLoop;
    }
};

// The text the dialog's list shows in `column` for the entry named `name`; empty when the entry is
// not listed (yet).
QString listed(QTreeView* view, const QString& name, int column)
{
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
        if (model->index(row, 0, root).data().toString() == name)
            return model->index(row, column, root).data().toString();
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    print("traduccion", velmora::ui::installSpanish() ? QStringLiteral("si") : QStringLiteral("no"));
    print("sistema", QLocale::system().name());

    // A folder with a subfolder and a file, both last written on 13 December 2023 at 10:30.
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("carpeta"));
    QFile file(dir.filePath(QStringLiteral("informe.txt")));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(2048, 'x'));
    file.close();
    const time_t when = QDateTime(QDate(2023, 12, 13), QTime(10, 30)).toSecsSinceEpoch();
    const utimbuf times{when, when};
    for (const char* name : {"carpeta", "informe.txt"})
        ::utime(QFile::encodeName(dir.filePath(QString::fromLatin1(name))).constData(), &times);

    RealFileDialogs real;
    velmora::ui::DialogRunner::setScript(&real);
    int tries = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if ((!view || listed(view, QStringLiteral("informe.txt"), 3).isEmpty()) && ++tries < 500)
            return; // the dialog lists the folder a moment after it opens
        look.stop();
        if (view) {
            print("carpeta tipo", listed(view, QStringLiteral("carpeta"), 2));
            print("carpeta fecha", listed(view, QStringLiteral("carpeta"), 3));
            print("fichero tipo", listed(view, QStringLiteral("informe.txt"), 2));
            print("fichero tamano", listed(view, QStringLiteral("informe.txt"), 1));
            print("fichero fecha", listed(view, QStringLiteral("informe.txt"), 3));
            QStringList headers;
            for (int c = 0; c < view->model()->columnCount(view->rootIndex()); ++c)
                headers << view->model()->headerData(c, Qt::Horizontal).toString();
            print("columnas", headers.join(QLatin1Char(',')));
            if (auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel")))
                print("buscar en", lookIn->text());
        }
        if (dialog)
            dialog->reject();
    });
    look.start(10);
    velmora::ui::DialogRunner::openFileName(nullptr, QStringLiteral("Abrir"), dir.path());
    velmora::ui::DialogRunner::setScript(nullptr);

    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2024, 12, 3));
    if (auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
        print("calendario mes", month->text());
    print("fecha", QLocale().toString(QDate(2024, 12, 3), QStringLiteral("d MMMM yyyy, dddd")));
    print("mes corto", QLocale().monthName(12, QLocale::ShortFormat));

    // Amounts keep the program's own format: "." for decimals, "," for thousands.
    velmora::ui::CurrencyEdit amount;
    amount.setValue(1234.5);
    print("importe", amount.text());
    print("importe leido",
          QString::number(
              velmora::db::valueFromText(velmora::db::FieldType::Float, QStringLiteral("1234.5")).toDouble(),
              'f', 2));
    print("importe formato", velmora::db::formatFloat(QStringLiteral("###,##0.00"), 1234567.5));
    return 0;
}
