// Desktop notifications through the freedesktop notification service on the session
// bus (org.freedesktop.Notifications). Without a bus or the service nothing happens:
// the call is sent without waiting and its answer is not needed.
#pragma once

#include <QString>

namespace veltra {

class DesktopNotifier {
  public:
    explicit DesktopNotifier(QString applicationName) : applicationName(std::move(applicationName)) {}

    // False when there is no session bus to send to.
    bool Notify(const QString& title, const QString& body);

  private:
    QString applicationName;
};

}  // namespace veltra
