#pragma once

#include <QByteArray>
#include <QDir>

// A bus of the given kind ("session", "system") that starts no service on demand: a service is on it
// only when the test starts one. Its socket goes into the test's temporary folder, which goes with the
// run.
inline QByteArray BareBusConfig(const QByteArray& kind)
{
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>)" +
           kind + R"(</type>
  <listen>unix:tmpdir=)" +
           QDir::tempPath().toLocal8Bit() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

inline QByteArray BareSessionBusConfig()
{
    return BareBusConfig("session");
}
