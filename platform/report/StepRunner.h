#pragma once

#include <exception>
#include <functional>
#include <memory>

namespace velmora::report {

// Runs a routine on a stack of its own, one step at a time, on the calling thread: the routine
// calls pause() where a step ends, and resume() runs it from there to its next pause or its end.
// The preview lays a report out this way, a few pages at a time between the events it handles,
// while the layout keeps its plain nested form (sections, groups, sub-reports).
//
// An error the routine lets escape ends it and is thrown again by the resume() that ran it.
// A runner destroyed before its routine ended unwinds the routine first: the pause() it waits in
// throws StepRunner::Abandoned, so the routine's objects are destroyed as on any error.
class StepRunner
{
public:
    // Thrown by pause() in a routine whose runner is going away; the routine lets it pass.
    struct Abandoned
    {
    };

    explicit StepRunner(std::function<void(StepRunner&)> routine);
    ~StepRunner();
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    // Runs the routine up to its next pause() or its end; false once it has ended. Called from
    // inside the routine itself (a nested event loop of one of its steps), it does nothing.
    bool resume();
    bool finished() const { return m_finished; }
    // Whether the routine is running now (a resume() has not returned yet).
    bool running() const { return m_running; }

    // Ends the current step: back to the resume() that ran it. Only from inside the routine.
    void pause();

    struct Stack;

private:
    static void entry();
    void switchIn();

    std::function<void(StepRunner&)> m_routine;
    std::unique_ptr<Stack> m_stack;
    std::exception_ptr m_error;
    bool m_started = false;
    bool m_running = false;
    bool m_finished = false;
    bool m_abandoning = false;
};

} // namespace velmora::report
