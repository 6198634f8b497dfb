// The xdg-activation protocol's glue, made by wayland-scanner when configuring,
// compiled as C++: the header comes first, so that its declarations give the
// protocol's interface descriptions the external linkage they have in C.
#include "xdg-activation-v1-client-protocol.h"

#include "xdg-activation-v1-protocol.c"
