// The attention request on Linux. On X11, Qt's alert sets the window's
// _NET_WM_STATE_DEMANDS_ATTENTION through the window manager. Qt 6.4 passes
// nothing on under Wayland, so there the request goes to the compositor
// directly, as the xdg-activation protocol has it: a token for the window,
// then "activate" with it. The compositor decides what the user sees; it
// never moves the keyboard away from the user's own window uninvited.

#include "ui/WindowAttention.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QString>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"

#include <cstring>
#include <string>

namespace {

struct Activation {
    xdg_activation_v1 *manager = nullptr;
    std::string token;
    bool tokenArrived = false;
};

void announceGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *activation = static_cast<Activation *>(data);
    if (!activation->manager && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation->manager = static_cast<xdg_activation_v1 *>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void removeGlobal(void *, wl_registry *, uint32_t)
{ }

const wl_registry_listener RegistryListener = {announceGlobal, removeGlobal};

void tokenDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    auto *activation = static_cast<Activation *>(data);
    activation->token = token;
    activation->tokenArrived = true;
}

const xdg_activation_token_v1_listener TokenListener = {tokenDone};

// Activates the window with the given token, or with one of its own when
// the token is empty (which a compositor takes as a request for attention).
void requestWaylandActivation(QWindow *window, const QByteArray &givenToken = QByteArray())
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native || !window)
        return;
    auto *display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
    if (!display || !surface)
        return;

    // An event queue of our own, so that Qt's handling of its events is left alone.
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *ourDisplay = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(ourDisplay), queue);
    wl_registry *registry = wl_display_get_registry(ourDisplay);
    Activation activation;
    wl_registry_add_listener(registry, &RegistryListener, &activation);
    wl_display_roundtrip_queue(display, queue);

    if (activation.manager && !givenToken.isEmpty()) {
        xdg_activation_v1_activate(activation.manager, givenToken.constData(), surface);
        xdg_activation_v1_destroy(activation.manager);
        wl_display_flush(display);
    } else if (activation.manager) {
        xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(activation.manager);
        xdg_activation_token_v1_add_listener(token, &TokenListener, &activation);
        xdg_activation_token_v1_set_surface(token, surface);
        const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
        if (!appId.isEmpty())
            xdg_activation_token_v1_set_app_id(token, appId.constData());
        xdg_activation_token_v1_commit(token);
        // The compositor answers the commit at once; two round trips at most.
        for (int i = 0; i < 2 && !activation.tokenArrived; ++i)
            if (wl_display_roundtrip_queue(display, queue) < 0)
                break;
        if (activation.tokenArrived)
            xdg_activation_v1_activate(activation.manager, activation.token.c_str(), surface);
        xdg_activation_token_v1_destroy(token);
        xdg_activation_v1_destroy(activation.manager);
        wl_display_flush(display);
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(ourDisplay);
    wl_event_queue_destroy(queue);
}

// The X server and window managers refuse a focus request stamped earlier
// than the last change of focus, and Qt stamps it with the time of the last
// event it saw in this program. The click on the notification happened
// elsewhere, later: the request carries the server's time of now instead.
void stampWithServerTimeNow(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native || !window || !window->screen())
        return;
    QScreen *screen = window->screen();
    using SetTime = void (*)(QScreen *, quint32);
    auto setAppTime = reinterpret_cast<SetTime>(native->nativeResourceFunctionForScreen("setapptime"));
    auto setAppUserTime = reinterpret_cast<SetTime>(native->nativeResourceFunctionForScreen("setappusertime"));
    // A round trip to the server for its time.
    const quint32 now = quint32(quintptr(native->nativeResourceForScreen("gettimestamp", screen)));
    if (now == 0)
        return;
    if (setAppTime)
        setAppTime(screen, now);
    if (setAppUserTime)
        setAppUserTime(screen, now);
}

class DesktopWindowAttention final : public WindowAttention {
public:
    void requestAttention(QWidget *window) override;
    void bringToFront(QWidget *window, const QString &activationToken) override;
};

} // namespace

void DesktopWindowAttention::requestAttention(QWidget *window)
{
    if (!window || window->isActiveWindow())
        return;
    QApplication::alert(window);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        requestWaylandActivation(window->windowHandle());
}

void DesktopWindowAttention::bringToFront(QWidget *window, const QString &activationToken)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    // Under Wayland only the compositor moves the focus, and only for the
    // token of the user's click.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        requestWaylandActivation(window->windowHandle(), activationToken.toUtf8());
    else {
        stampWithServerTimeNow(window->windowHandle());
        window->activateWindow();
    }
}

std::unique_ptr<WindowAttention> makeWindowAttention()
{
    return std::make_unique<DesktopWindowAttention>();
}

bool isActiveWindowNow(QWidget *window)
{
    // Only the window system's own news, no input: keys stay queued for later.
    QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
    return window && window->isActiveWindow();
}
