#pragma once

#include "platform/mail/Mail.h"

#include <QObject>
#include <atomic>

class QThread;

namespace velmora::mail {

// One sending away from the user-interface thread: start() returns at once and finished()
// arrives later on the job's own thread (the one that made it) with the outcome. The job keeps
// its own copies of the server, the message and the timeouts. Destroying it while the sending
// runs stops the sending (within about a second) and waits for it; finished() is then not
// emitted.
class SendJob : public QObject
{
    Q_OBJECT

public:
    SendJob(Server server, Message message, Timeouts timeouts = {}, QObject* parent = nullptr);
    ~SendJob() override;
    SendJob(const SendJob&) = delete;
    SendJob& operator=(const SendJob&) = delete;

    // Starts the sending; a second call does nothing.
    void start();
    bool running() const { return m_thread != nullptr && !m_done; }
    const SendResult& result() const { return m_result; }

Q_SIGNALS:
    void finished(const velmora::mail::SendResult& result);

private:
    Server m_server;
    Message m_message;
    Timeouts m_timeouts;
    std::atomic_bool m_cancel{false};
    QThread* m_thread = nullptr;
    SendResult m_result;
    bool m_done = false;
};

} // namespace velmora::mail
