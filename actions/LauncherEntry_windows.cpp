// The launcher entry on Windows: the taskbar button's progress bar
// (ITaskbarList3), yellow while paused; the urgency mark is the button
// flashing until the window is brought to the front.

#include "actions/LauncherEntry.h"

#include <windows.h>
#include <shobjidl.h>

namespace {

// The bar's steps; a countdown's progress needs no finer ones.
constexpr ULONGLONG ProgressSteps = 1000;

class TaskbarLauncherEntry final : public LauncherEntry {
public:
    ~TaskbarLauncherEntry() override
    {
        if (m_taskbar)
            m_taskbar->Release();
    }

    void setWindow(quintptr window) override { m_window = reinterpret_cast<HWND>(window); }

    void show(const LauncherState &state) override
    {
        if (!m_window || !taskbar())
            return;
        if (!state.progressVisible) {
            m_taskbar->SetProgressState(m_window, TBPF_NOPROGRESS);
        } else {
            m_taskbar->SetProgressState(m_window, state.paused ? TBPF_PAUSED : TBPF_NORMAL);
            m_taskbar->SetProgressValue(m_window, ULONGLONG(state.progress * ProgressSteps), ProgressSteps);
        }
        if (state.urgent && !m_urgent) {
            FLASHWINFO flash{};
            flash.cbSize = sizeof flash;
            flash.hwnd = m_window;
            flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
            FlashWindowEx(&flash);
        }
        m_urgent = state.urgent;
    }

private:
    // Made on first use: the taskbar may not exist yet when the program starts.
    ITaskbarList3 *taskbar()
    {
        if (m_taskbar)
            return m_taskbar;
        void *made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &made)))
            return nullptr;
        auto *taskbar = static_cast<ITaskbarList3 *>(made);
        if (FAILED(taskbar->HrInit())) {
            taskbar->Release();
            return nullptr;
        }
        m_taskbar = taskbar;
        return m_taskbar;
    }

    HWND m_window = nullptr;
    ITaskbarList3 *m_taskbar = nullptr;
    bool m_urgent = false;
};

} // namespace

std::unique_ptr<LauncherEntry> makeLauncherEntry()
{
    return std::make_unique<TaskbarLauncherEntry>();
}
