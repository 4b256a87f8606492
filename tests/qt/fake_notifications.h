// The desktop's notification service, as small as the notification test needs: it
// keeps what it was last sent.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace veltra::test {

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    int calls = 0;
    QString application, summary, body;
    int timeout = 0;

  public slots:
    uint Notify(const QString& app, uint /*replaces*/, const QString& /*icon*/,
                const QString& title, const QString& text, const QStringList& /*actions*/,
                const QVariantMap& /*hints*/, int expire) {
        ++calls;
        application = app;
        summary = title;
        body = text;
        timeout = expire;
        return static_cast<uint>(calls);
    }
};

}  // namespace veltra::test
