#pragma once

#include <QAbstractSocket>
#include <QList>
#include <QSslError>
#include <QString>
#include <cstdint>

// The control's error number and a description a person can act on, for a failed connection.
struct SocketFailure {
    int32_t number;
    QString description;
};

// `reset` tells an abrupt drop by the peer from an orderly close, which Qt reports alike;
// `sslErrors` are the reasons a failed handshake did not trust the server's certificate.
SocketFailure DescribeSocketError(QAbstractSocket::SocketError error, bool reset, const QString& host,
                                  int32_t port, const QString& systemText,
                                  const QList<QSslError>& sslErrors = {});
