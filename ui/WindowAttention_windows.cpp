// On Windows the taskbar button flashes until the window is activated.

#include "ui/WindowAttention.h"

#include <QApplication>

namespace {

class TaskbarWindowAttention final : public WindowAttention {
public:
    void requestAttention(QWidget *window) override { QApplication::alert(window); }
};

} // namespace

std::unique_ptr<WindowAttention> makeWindowAttention()
{
    return std::make_unique<TaskbarWindowAttention>();
}
