#include "platform/report/StepRunner.h"

#include "platform/report/ReportError.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <utility>
#include <valgrind/valgrind.h>

namespace velmora::report {

namespace {

// Address space reserved for the routine's stack; pages are only committed as they are touched,
// so a layout that stays shallow costs a few kilobytes. Handlers may open dialogs with event
// loops of their own on it, hence the generous reserve.
constexpr size_t kStackBytes = size_t(8) << 20;

// The runner whose routine is starting: makecontext passes only ints to the entry function.
thread_local StepRunner* t_starting = nullptr;

} // namespace

struct StepRunner::Stack
{
    Stack()
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        bytes = kStackBytes + page;
        void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (base == MAP_FAILED)
            throw ReportError(QStringLiteral("No hay memoria para componer el informe."));
        memory = static_cast<char*>(base);
        // The lowest page is a guard: running past the stack's end faults at once instead of
        // writing over whatever lies below.
        mprotect(memory, page, PROT_NONE);
        top = memory + page;
        size = kStackBytes;
        valgrindId = VALGRIND_STACK_REGISTER(top, top + size);
    }
    ~Stack()
    {
        VALGRIND_STACK_DEREGISTER(valgrindId);
        munmap(memory, bytes);
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    char* memory = nullptr;
    size_t bytes = 0;
    char* top = nullptr; // lowest usable address
    size_t size = 0;
    unsigned valgrindId = 0;
    ucontext_t routine{};
    ucontext_t caller{};
};

namespace {

// The stack of the last runner that went away, for the next one: mapping and unmapping a stack
// for each report costs more than the layout of a short one.
thread_local std::unique_ptr<StepRunner::Stack> t_spareStack;

} // namespace

StepRunner::StepRunner(std::function<void(StepRunner&)> routine) : m_routine(std::move(routine))
{
    m_stack = t_spareStack ? std::move(t_spareStack) : std::make_unique<Stack>();
}

StepRunner::~StepRunner()
{
    if (m_started && !m_finished && !m_running) {
        // The routine waits in pause(): let it unwind through its own destructors.
        m_abandoning = true;
        switchIn();
    }
    // A stack whose routine has ended holds nothing any more.
    if (!m_running && (!m_started || m_finished))
        t_spareStack = std::move(m_stack);
}

void StepRunner::entry()
{
    StepRunner* self = t_starting;
    t_starting = nullptr;
    try {
        self->m_routine(*self);
    } catch (const Abandoned&) {
        // Unwound on purpose.
    } catch (...) {
        self->m_error = std::current_exception();
    }
    self->m_finished = true;
    // Returning switches to the caller context (uc_link).
}

void StepRunner::switchIn()
{
    m_running = true;
    if (!m_started) {
        m_started = true;
        getcontext(&m_stack->routine);
        m_stack->routine.uc_stack.ss_sp = m_stack->top;
        m_stack->routine.uc_stack.ss_size = m_stack->size;
        m_stack->routine.uc_link = &m_stack->caller;
        makecontext(&m_stack->routine, &StepRunner::entry, 0);
        t_starting = this;
    }
    swapcontext(&m_stack->caller, &m_stack->routine);
    m_running = false;
}

bool StepRunner::resume()
{
    if (m_finished || m_running)
        return !m_finished;
    switchIn();
    if (m_error) {
        std::exception_ptr error = std::exchange(m_error, nullptr);
        std::rethrow_exception(error);
    }
    return !m_finished;
}

void StepRunner::pause()
{
    swapcontext(&m_stack->routine, &m_stack->caller);
    if (m_abandoning)
        throw Abandoned{};
}

} // namespace velmora::report
