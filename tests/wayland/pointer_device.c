/* A mouse for a headless wlroots compositor: holds a virtual pointer on
 * the first seat, so that the seat has a pointer as a desktop's has, until
 * standard input ends. The tests move it and press its buttons with the
 * compositor's own commands (swaymsg seat seat0 cursor ...).
 *
 *   pointer_device     prints "ready" once the compositor has the device
 *
 * The virtual-pointer protocol's file is not on the system; this declares
 * the one request of it that it sends.
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <wayland-client.h>

/* zwlr_virtual_pointer_manager_v1 (version 1): request 0 is
 * create_virtual_pointer(seat, new id); the pointer it makes is only held. */
static const struct wl_message kPointerRequests[] = {
    {"motion", "uff", NULL},          {"motion_absolute", "uuuuu", NULL},
    {"button", "uuu", NULL},          {"axis", "uuf", NULL},
    {"frame", "", NULL},              {"axis_source", "u", NULL},
    {"axis_stop", "uu", NULL},        {"axis_discrete", "uufi", NULL},
    {"destroy", "", NULL},
};
static const struct wl_interface kPointerInterface = {
    "zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, NULL};
static const struct wl_interface* kCreateTypes[] = {&wl_seat_interface, &kPointerInterface};
static const struct wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", NULL},
};
static const struct wl_interface kManagerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, NULL};

static struct wl_seat* g_seat;
static struct wl_proxy* g_manager;

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && g_seat == NULL) {
    g_seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, kManagerInterface.name) == 0) {
    g_manager = wl_registry_bind(registry, name, &kManagerInterface, 1);
  }
}

static void GlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistry = {Global, GlobalRemove};

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "pointer_device: no compositor\n");
    return 2;
  }
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, NULL);
  wl_display_roundtrip(display);
  if (g_seat == NULL || g_manager == NULL) {
    fprintf(stderr, "pointer_device: the compositor offers no seat or virtual pointers\n");
    return 3;
  }
  struct wl_proxy* pointer = wl_proxy_marshal_constructor(g_manager, 0, &kPointerInterface,
                                                          g_seat, NULL);
  if (pointer == NULL || wl_display_roundtrip(display) < 0) return 3;
  printf("ready\n");
  fflush(stdout);
  /* The device lasts as long as the connection. */
  char buffer[64];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  wl_display_disconnect(display);
  return 0;
}
