// Desktop notifications over D-Bus.
#include "faces/qt/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace veltra {

bool DesktopNotifier::Notify(const QString& title, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    call << applicationName << 0u << QStringLiteral("net.veltra.jlk3") << title << body
         << QStringList() << QVariantMap() << -1;
    // Not waited for: without the service the error answer is simply dropped.
    call.setAutoStartService(true);
    return bus.send(call);
}

}  // namespace veltra
