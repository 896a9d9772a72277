/*
 * Runs the report's rendering in steps: the renderer calls back, the callback pauses the
 * StepRunner, and step() resumes it. layOutUntil() and layOutFor() repeat step() up to a page
 * count or a time budget. Without a document there is no runner, and the layout counts as
 * complete.
 */
#include "platform/report/PagedLayout.h"

#include "platform/report/Renderer.h"
#include "platform/report/StepRunner.h"

#include <QElapsedTimer>

namespace velmora::report {

PagedLayout::PagedLayout(Report& report)
    : m_doc(newDocument(report)), m_keep(std::make_unique<PositionKeeper>(report))
{
    if (!m_doc)
        return;
    m_runner = std::make_unique<StepRunner>([this, &report](StepRunner& runner) {
        renderInto(report, *m_doc, nullptr, [&runner] { runner.pause(); });
    });
    layOutUntil(1);
}

PagedLayout::~PagedLayout()
{
    m_runner.reset();
    m_keep.reset();
}

bool PagedLayout::complete() const
{
    return !m_runner || m_runner->finished();
}

void PagedLayout::step()
{
    m_runner->resume();
}

void PagedLayout::layOutUntil(int pages)
{
    // Asked again from inside the layout (an event loop a handler opened): it goes on once that
    // returns.
    while (!complete() && !m_runner->running() && m_doc->pageCount() < pages)
        step();
}

bool PagedLayout::layOutFor(std::chrono::milliseconds budget)
{
    QElapsedTimer clock;
    clock.start();
    // The time is checked after each step, so a slow page can overrun the budget.
    while (!complete() && !m_runner->running()) {
        step();
        if (clock.elapsed() >= budget.count())
            break;
    }
    return complete();
}

} // namespace velmora::report
