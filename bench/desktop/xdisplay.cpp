// The private display: Xvfb started with -displayfd, and xcb with the
// XTest, XDamage and XFixes extensions on one connection.
#include "xdisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// The reply of an xcb request, freed with it.
template <class T>
struct reply {
  T* p = nullptr;
  explicit reply(T* r) : p(r) {}
  ~reply() { std::free(p); }
  reply(const reply&) = delete;
  reply& operator=(const reply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// "file://" and the path, with what a URL may not hold as it stands
// percent-encoded.
std::string fileUrl(const std::string& path) {
  std::string out = "file://";
  for (unsigned char ch : path) {
    if (std::isalnum(ch) || std::strchr("/._-~", ch)) {
      out += char(ch);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// Starts argv with descriptor 3 the write end of a pipe and reads the first
// line the program writes there: the way a server says where it listens once
// it does, so nothing is guessed and nothing is waited for blindly.
std::optional<program> startAndHear(const std::vector<std::string>& argv, std::string& line) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  auto p = program::start(argv, environmentWith({}, {}), fds[1]);
  ::close(fds[1]);
  std::string said;
  pollfd pf{fds[0], POLLIN, 0};
  while (p && said.find('\n') == std::string::npos && ::poll(&pf, 1, 10000) > 0) {
    char buf[256];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, size_t(n));
  }
  ::close(fds[0]);
  if (!p || said.find('\n') == std::string::npos) return std::nullopt;
  line = said.substr(0, said.find('\n'));
  return p;
}

}  // namespace

std::unique_ptr<display> display::start(int width, int height, std::string& why) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::unique_ptr<display> d(new display);
  std::string number;
  // Xvfb takes the first free display number from 0, unless
  // WIZARD_BENCH_DISPLAY gives the number to start from, to keep clear of
  // the displays others hold or are about to start: each number from there
  // is tried in turn until one is free.
  std::optional<program> server;
  const char* first = std::getenv("WIZARD_BENCH_DISPLAY");
  const int from = first && *first ? std::atoi(first[0] == ':' ? first + 1 : first) : -1;
  for (int n = from; !server && n < std::max(from, 0) + 64; ++n) {
    std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    if (n >= 0) argv.insert(argv.begin() + 1, ":" + std::to_string(n));
    if (auto p = startAndHear(argv, number)) server.emplace(std::move(*p));
    if (n < 0) break;
  }
  if (!server) {
    why = "Xvfb cannot be started (is it installed?) or did not say its display number";
    return nullptr;
  }
  d->server.emplace(std::move(*server));
  d->name_ = ":" + number;
  // A desktop session has a session bus, and Qt's accessibility bridge opens
  // it as a program starts; without one, the bus library forks the program
  // to look for a launcher. The programs here get a bus of their own, so
  // they start as on a player's desktop. Without the daemon, they get none.
  if (auto bus = startAndHear({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"},
                              d->busAddress_))
    d->bus.emplace(std::move(*bus));
  else
    d->busAddress_.clear();
  if (!d->connect(why)) return nullptr;
  return d;
}

bool display::connect(std::string& why) {
  c = xcb_connect(name_.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    why = "no connection to the display " + name_;
    return false;
  }
  screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_query_extension_reply_t* test = xcb_get_extension_data(c, &xcb_test_id);
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
  const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (!test || !test->present || !damage || !damage->present || !fixes || !fixes->present) {
    why = "the display lacks XTest, XDamage or XFixes";
    return false;
  }
  // Each extension takes its client's version before its first use.
  std::free(xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr));
  std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
  std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
  // Every top-level window's mapping, whoever maps it.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  return true;
}

display::~display() {
  if (c) xcb_disconnect(c);
}

int display::width() const { return screen->width_in_pixels; }
int display::height() const { return screen->height_in_pixels; }

uint32_t display::atom(const char* name) {
  auto it = atoms_.find(name);
  if (it != atoms_.end()) return it->second;
  reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  const uint32_t a = r ? r->atom : XCB_NONE;
  atoms_[name] = a;
  return a;
}

bool display::readEvents(Clock::time_point until) {
  xcb_flush(c);
  bool any = false;
  for (;;) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      handle(e, Clock::now());
      std::free(e);
      any = true;
    }
    if (any) return true;
    const auto now = Clock::now();
    if (now >= until || xcb_connection_has_error(c)) return false;
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(until - now).count();
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    timespec ts{time_t(wait / 1000000), long(wait % 1000000) * 1000};
    ::ppoll(&p, 1, &ts, nullptr);
  }
}

void display::handle(const void* event, Clock::time_point at) {
  auto* e = static_cast<const xcb_generic_event_t*>(event);
  const uint8_t type = e->response_type & 0x7f;
  if (type == damageEvent) {
    auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
    auto it = paints_.find(d->drawable);
    if (it != paints_.end()) it->second.push_back({at, d->area.x, d->area.y, d->area.width, d->area.height});
    return;
  }
  switch (type) {
    case XCB_MAP_NOTIFY: {
      auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
      if (m->event == screen->root && !m->override_redirect) mapped_.emplace_back(m->window, at);
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      // A later program's windows may get the same ids.
      auto* g = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
      std::erase_if(mapped_, [&](const auto& m) { return m.first == g->window; });
      owners_.erase(g->window);
      damages_.erase(g->window);
      paints_.erase(g->window);
      return;
    }
    case XCB_CLIENT_MESSAGE: {
      auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      if (m->type == atom("XdndStatus")) {
        statusSeen = true;
        accepted = (m->data.data32[1] & 1) != 0;
      } else if (m->type == atom("XdndFinished")) {
        finished = true;
      }
      return;
    }
    case XCB_SELECTION_REQUEST: {
      // The drop's target asks for what is dragged: the file's address.
      auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(e);
      xcb_selection_notify_event_t n{};
      n.response_type = XCB_SELECTION_NOTIFY;
      n.time = r->time;
      n.requestor = r->requestor;
      n.selection = r->selection;
      n.target = r->target;
      n.property = XCB_NONE;
      const uint32_t prop = r->property != XCB_NONE ? r->property : r->target;
      if (r->owner == dragSource && r->selection == atom("XdndSelection")) {
        if (r->target == atom("text/uri-list")) {
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, prop, r->target, 8, uint32_t(dragData.size()),
                              dragData.data());
          n.property = prop;
        } else if (r->target == atom("TARGETS")) {
          const uint32_t list[] = {atom("TARGETS"), atom("text/uri-list")};
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, prop, XCB_ATOM_ATOM, 32, 2, list);
          n.property = prop;
        }
      }
      xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
      xcb_flush(c);
      return;
    }
    default:
      return;
  }
}

std::optional<std::pair<uint32_t, Clock::time_point>> display::mappedWindow(pid_t pid, Clock::time_point until) {
  std::optional<std::pair<uint32_t, Clock::time_point>> found;
  pumpUntil(until, [&] {
    for (const auto& [win, at] : mapped_) {
      auto owner = owners_.find(win);
      if (owner == owners_.end()) {
        reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            c, xcb_get_property(c, 0, win, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
        pid_t p = -1;
        if (r && xcb_get_property_value_length(r.p) == 4) p = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(r.p)));
        owner = owners_.emplace(win, p).first;
      }
      if (owner->second == pid) {
        found = std::pair{win, at};
        return true;
      }
    }
    return false;
  });
  return found;
}

void display::watch(uint32_t win) {
  paints_[win].clear();
  if (damages_.count(win)) return;
  const uint32_t d = xcb_generate_id(c);
  // Every rectangle as it is drawn: the first paint after a click is the
  // moment the new page's pixels reach the screen.
  xcb_damage_create(c, d, win, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  damages_[win] = d;
  xcb_flush(c);
}

bool display::quiet(uint32_t win, Clock::duration still, Clock::time_point until) {
  const auto from = Clock::now();
  for (;;) {
    const std::vector<paint>& p = paints_[win];
    const auto due = (p.empty() ? from : std::max(from, p.back().at)) + still;
    const auto now = Clock::now();
    if (now >= due) return true;
    if (now >= until) return false;
    readEvents(std::min(due, until));
  }
}

display::geometry display::where(uint32_t win) {
  geometry g;
  reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr));
  reply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, win, screen->root, 0, 0), nullptr));
  if (size) {
    g.w = size->width;
    g.h = size->height;
  }
  if (at) {
    g.x = at->dst_x;
    g.y = at->dst_y;
  }
  return g;
}

void display::move(uint32_t win, int x, int y) {
  const uint32_t v[] = {uint32_t(x), uint32_t(y)};
  xcb_configure_window(c, win, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, v);
  xcb_flush(c);
}

std::vector<uint32_t> display::pixels(uint32_t win, int x, int y, int w, int h) {
  reply<xcb_get_image_reply_t> r(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, win, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), ~0u),
      nullptr));
  if (!r) return {};
  const uint8_t* data = xcb_get_image_data(r.p);
  const size_t n = size_t(w) * size_t(h);
  // A 24-bit window is read 32 bits a pixel, blue first.
  if (size_t(xcb_get_image_data_length(r.p)) != n * 4) return {};
  std::vector<uint32_t> out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = uint32_t(data[4 * i + 2]) << 16 | uint32_t(data[4 * i + 1]) << 8 | data[4 * i];
  return out;
}

void display::pointerTo(int x, int y) {
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, int16_t(x), int16_t(y), 0);
  xcb_flush(c);
}

void display::press() {
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c);
}

void display::release() {
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c);
}

void display::clientMessage(uint32_t to, uint32_t type, const uint32_t (&data)[5]) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = to;
  m.type = type;
  std::copy(std::begin(data), std::end(data), m.data.data32);
  xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  xcb_flush(c);
}

bool display::dropFile(uint32_t win, int x, int y, const std::string& path, Clock::time_point until) {
  reply<xcb_get_property_reply_t> aware(
      xcb_get_property_reply(c, xcb_get_property(c, 0, win, atom("XdndAware"), XCB_ATOM_ATOM, 0, 1), nullptr));
  if (!aware || xcb_get_property_value_length(aware.p) != 4) return false;
  const uint32_t version = std::min<uint32_t>(5, *static_cast<uint32_t*>(xcb_get_property_value(aware.p)));
  if (!dragSource) {
    // A window of our own stands for the file manager the file comes from.
    dragSource = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, dragSource, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  dragData = fileUrl(path) + "\r\n";
  xcb_set_selection_owner(c, dragSource, atom("XdndSelection"), XCB_CURRENT_TIME);
  statusSeen = accepted = finished = false;
  const uint32_t uris = atom("text/uri-list");
  clientMessage(win, atom("XdndEnter"), {dragSource, version << 24, uris, 0, 0});
  clientMessage(win, atom("XdndPosition"),
                {dragSource, 0, uint32_t(x) << 16 | uint32_t(y), XCB_CURRENT_TIME, atom("XdndActionCopy")});
  if (!pumpUntil(until, [&] { return statusSeen; }) || !accepted) {
    clientMessage(win, atom("XdndLeave"), {dragSource, 0, 0, 0, 0});
    return false;
  }
  clientMessage(win, atom("XdndDrop"), {dragSource, 0, XCB_CURRENT_TIME, 0, 0});
  return pumpUntil(until, [&] { return finished; });
}

}  // namespace bench
