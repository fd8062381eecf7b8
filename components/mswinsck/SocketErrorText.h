#pragma once

#include <QAbstractSocket>
#include <QString>
#include <cstdint>

// The control's error number and a description a person can act on, for a failed connection.
struct SocketFailure {
    int32_t number;
    QString description;
};

// `reset` tells an abrupt drop by the peer from an orderly close, which Qt reports alike.
SocketFailure DescribeSocketError(QAbstractSocket::SocketError error, bool reset, const QString& host,
                                  int32_t port, const QString& systemText);
