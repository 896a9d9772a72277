#include "platform/mail/SendJob.h"

#include <QThread>

namespace velmora::mail {

SendJob::SendJob(Server server, Message message, Timeouts timeouts, QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_message(std::move(message)), m_timeouts(timeouts)
{
}

SendJob::~SendJob()
{
    if (!m_thread)
        return;
    m_cancel = true;
    m_thread->wait();
    delete m_thread;
}

void SendJob::start()
{
    if (m_thread)
        return;
    // The thread reads only the job's members, which nothing changes until it has ended.
    m_thread = QThread::create([this] { m_result = send(m_server, m_message, m_timeouts, &m_cancel); });
    connect(m_thread, &QThread::finished, this, [this] {
        m_done = true;
        Q_EMIT finished(m_result);
    });
    m_thread->start();
}

} // namespace velmora::mail
