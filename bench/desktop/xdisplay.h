// A private X display for the window's figures, watched and driven from
// outside the programs on it, as a player's eyes and mouse meet them: when a
// window is mapped, when its pixels change (XDamage), a pointer that moves
// and clicks (XTest), a file dragged onto a window (XDND), and the pixels
// themselves.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "procinfo.h"

struct xcb_connection_t;
struct xcb_screen_t;

namespace bench {

using Clock = std::chrono::steady_clock;

/// One change of a window's pixels, in the window's coordinates, and when
/// this side heard of it.
struct paint {
  Clock::time_point at;
  int x = 0, y = 0, w = 0, h = 0;
};

/// A display server of our own (Xvfb) and one connection to it, held for
/// the display's whole life so the server never resets between programs.
///
///   auto d = display::start(1600, 900);
///   auto p = program::start({app}, environmentWith({"DISPLAY"}, {"DISPLAY=" + d->name()}));
///   auto win = d->mappedWindow(p->pid, Clock::now() + 10s);
class display {
 public:
  /// Starts Xvfb with one screen of that size; none, with `why` set, when it
  /// cannot (no Xvfb, no XTest or no XDamage).
  static std::unique_ptr<display> start(int width, int height, std::string& why);
  ~display();
  display(const display&) = delete;
  display& operator=(const display&) = delete;

  /// ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  /// The address of the display's session bus, for DBUS_SESSION_BUS_ADDRESS;
  /// empty when dbus-daemon could not be started.
  const std::string& busAddress() const { return busAddress_; }
  int width() const;
  int height() const;

  /// The top-level window of process pid once it is mapped, and when this
  /// side heard of it (as soon as the server said so).
  std::optional<std::pair<uint32_t, Clock::time_point>> mappedWindow(pid_t pid, Clock::time_point until);
  /// Starts recording the window's paints (cleared by each call).
  void watch(uint32_t win);
  /// The paints of a watched window recorded so far.
  const std::vector<paint>& paints(uint32_t win) { return paints_[win]; }
  /// Reads events until `until`; returns early, true, once `done` holds.
  template <class F>
  bool pumpUntil(Clock::time_point until, F&& done) {
    while (!done()) {
      if (!readEvents(until)) return done();
    }
    return true;
  }
  /// Waits until the window has not been painted for `still`; false when
  /// it still paints at `until`.
  bool quiet(uint32_t win, Clock::duration still, Clock::time_point until);

  /// The window's size and its top-left corner on the screen.
  struct geometry {
    int x = 0, y = 0, w = 0, h = 0;
  };
  geometry where(uint32_t win);
  void move(uint32_t win, int x, int y);
  /// The window's pixels in a rectangle, as 0xRRGGBB, row by row; empty
  /// when they cannot be read.
  std::vector<uint32_t> pixels(uint32_t win, int x, int y, int w, int h);

  /// The pointer, in screen coordinates, and its first button.
  void pointerTo(int x, int y);
  void press();
  void release();

  /// Drags the file at `path` from outside and drops it at (x, y) of the
  /// screen, onto the window there; false when the window refuses it or
  /// does not answer in time.
  bool dropFile(uint32_t win, int x, int y, const std::string& path, Clock::time_point until);

 private:
  display() = default;
  bool connect(std::string& why);
  // Reads what events arrive before `until`; false once it has passed.
  bool readEvents(Clock::time_point until);
  void handle(const void* event, Clock::time_point at);
  uint32_t atom(const char* name);
  void clientMessage(uint32_t to, uint32_t type, const uint32_t (&data)[5]);

  std::string name_;
  std::optional<program> server;
  std::optional<program> bus;
  std::string busAddress_;
  xcb_connection_t* c = nullptr;
  xcb_screen_t* screen = nullptr;
  uint8_t damageEvent = 0;
  std::vector<std::pair<uint32_t, Clock::time_point>> mapped_;  // top-level windows, as they were mapped
  std::map<uint32_t, pid_t> owners_;             // whose each mapped window is
  std::map<uint32_t, uint32_t> damages_;         // window -> its damage object
  std::map<uint32_t, std::vector<paint>> paints_;
  std::map<std::string, uint32_t> atoms_;
  // The drag in flight: its source window, what it carries and how far the
  // target has got with it.
  uint32_t dragSource = 0;
  std::string dragData;
  bool statusSeen = false, accepted = false, finished = false;
};

}  // namespace bench
