// Stands in for a desktop's window manager in the start-up benchmark: an X client that asks to
// be told of every window made, mapped, moved or destroyed on the screen (SubstructureNotify on
// the root window), as a window manager does, and reads those events until it is ended. Says
// "ready" once the X server has taken the request.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "window watcher: cannot connect to the X display\n");
    return 1;
  }
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screen.rem > 0; ++i) xcb_screen_next(&screen);
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  const xcb_void_cookie_t cookie =
      xcb_change_window_attributes_checked(connection, screen.data->root, XCB_CW_EVENT_MASK, &mask);
  if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
    std::fprintf(stderr, "window watcher: the X server refused to report new windows\n");
    std::free(error);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) std::free(event);
  xcb_disconnect(connection);
  return 0;
}
