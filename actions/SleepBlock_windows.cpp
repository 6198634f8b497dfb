// On Windows the thread's execution state keeps the system awake; it is the
// program's own and ends with it.

#include "actions/SleepBlock.h"

#include <windows.h>

namespace {

class ExecutionStateSleepBlock final : public SleepBlock {
public:
    ~ExecutionStateSleepBlock() override { release(); }
    // Windows shows no reason for the execution state.
    void hold(const QString &) override { SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED); }
    void release() override { SetThreadExecutionState(ES_CONTINUOUS); }
};

} // namespace

std::unique_ptr<SleepBlock> makeSleepBlock()
{
    return std::make_unique<ExecutionStateSleepBlock>();
}
