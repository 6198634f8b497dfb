// The attention request on Linux. On X11, Qt's alert sets the window's
// _NET_WM_STATE_DEMANDS_ATTENTION through the window manager. Qt 6.4 passes
// nothing on under Wayland, so there the request goes to the compositor
// directly, as the xdg-activation protocol has it: a token for the window,
// then "activate" with it. The compositor decides what the user sees; it
// never moves the keyboard away from the user's own window uninvited.

#include "ui/WindowAttention.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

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

void requestWaylandActivation(QWindow *window)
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

    if (activation.manager) {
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

class DesktopWindowAttention final : public WindowAttention {
public:
    void requestAttention(QWidget *window) override;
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

std::unique_ptr<WindowAttention> makeWindowAttention()
{
    return std::make_unique<DesktopWindowAttention>();
}
