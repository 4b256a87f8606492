// Moves a frozen server clock on request (tests: a new draw without waiting for it).
#pragma once

#include <string_view>

#include "appserver/app_service.h"
#include "appserver/frozen_clock.h"

namespace veltra {

class ClockControl {
  public:
    explicit ClockControl(FrozenClock& clock) : clock(clock) {}

    // The clock's Unix seconds as the reply's data.
    HttpReply Read() const;

    // A JSON body {"now": UNIXSECONDS} sets the clock, {"advance": SECONDS} moves it on
    // (negative: back); the reply's data is the clock's Unix seconds afterwards. Only a
    // body sent as "application/json" is taken: a web page cannot send that type to
    // another site without the browser asking first (a preflight this server never
    // grants), so no page the user opens can move the clock. Anything else is refused
    // (errcode 8; status 415 for another content type) and changes nothing.
    HttpReply Move(std::string_view contentType, std::string_view body);

  private:
    FrozenClock& clock;
};

}  // namespace veltra
