// Asks the Wayland compositor for an xdg-activation token and prints it, as a
// notification service does before it hands a click on to the program.
//
//   lumbo-activation-token    (WAYLAND_DISPLAY names the compositor)
#include "xdg-activation-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct State {
    xdg_activation_v1 *manager = nullptr;
    std::string token;
};

void announceGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *state = static_cast<State *>(data);
    if (!state->manager && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        state->manager = static_cast<xdg_activation_v1 *>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void removeGlobal(void *, wl_registry *, uint32_t)
{ }

const wl_registry_listener RegistryListener = {announceGlobal, removeGlobal};

void tokenDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    static_cast<State *>(data)->token = token;
}

const xdg_activation_token_v1_listener TokenListener = {tokenDone};

} // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "lumbo-activation-token: no Wayland display\n");
        return 1;
    }
    State state;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &state);
    wl_display_roundtrip(display);
    if (!state.manager) {
        std::fprintf(stderr, "lumbo-activation-token: the compositor has no xdg-activation\n");
        return 1;
    }
    xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(state.manager);
    xdg_activation_token_v1_add_listener(token, &TokenListener, &state);
    xdg_activation_token_v1_set_app_id(token, "org.example.LumboTimer");
    xdg_activation_token_v1_commit(token);
    for (int i = 0; i < 3 && state.token.empty(); ++i)
        wl_display_roundtrip(display);
    if (state.token.empty())
        return 1;
    std::printf("%s\n", state.token.c_str());
    // The token stays valid after we leave, until it is used or times out.
    xdg_activation_token_v1_destroy(token);
    xdg_activation_v1_destroy(state.manager);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
