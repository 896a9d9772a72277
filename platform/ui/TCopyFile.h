#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace velmora::ui {

// Set by every copy: false when it starts, true when the whole source was written.
extern bool CopiaCompleta;

// The small progress window of a copy: a label with the file names above a bar from 0 to 100.
class Tprogform : public QWidget
{
    Q_OBJECT

public:
    explicit Tprogform(QWidget* parent = nullptr);

    QLabel* LFilename;
    QProgressBar* ProgressBar1;
};

// Copies (or moves) one file in 512-byte blocks, showing its progress. The copy is synchronous:
// the progress window is repainted after each block without processing any other input.
// The target is written under a temporary name in its folder and renamed over the target only
// when the whole source was written, so a failed copy never leaves a partial target (an older
// target stays as it was) and a failed move keeps its source.
class TCopyFile : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBlockSize = 512;
    static const QString kProgressTitle;

    explicit TCopyFile(QObject* parent = nullptr);
    ~TCopyFile() override;

    QString CopyFrom;
    QString CopyTo;
    bool Progress = true;
    // Shown in a plain message box when the source does not exist; empty: no message.
    QString OnNotExists;
    bool ShowFileNames = false;
    QString Caption; // kept with the window; the progress window's title is always kProgressTitle
    bool Movefile = false;
    bool TransferTimeDate = true;

    // Percentage of the source written by the last copy, 0 to 100.
    int Processed() const { return m_processed; }

    // Runs one copy with the current properties; CopiaCompleta tells whether it was complete.
    // Throws EFOpenError when the source exists but cannot be read.
    void Execute();

    // The progress window while a copy runs; nullptr otherwise.
    Tprogform* progressWindow() const { return m_window; }

Q_SIGNALS:
    // After each block that was read: the new Processed value.
    void progress(int processed);

private:
    int m_processed = 0;
    Tprogform* m_window = nullptr;
};

} // namespace velmora::ui
