#pragma once

#include "components/browserhost/BrowserProtocol.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;

// The helper's one page, driven by the line protocol: commands come in on `inFd`, events go out on
// `outFd`. The end of the input ends the page and then the program.
class BrowserHost final : public QObject
{
public:
    BrowserHost(int inFd, int outFd);
    ~BrowserHost() override;
    bool Ending() const { return m_ending; }

    // The address of our error page for a failed load.
    static QString ErrorPageAddress(const QUrl& failed, bool httpStatus, int code);

    // What a load reported as failed leaves on screen. errorDomain is a
    // QWebEngineLoadingInfo::ErrorDomain.
    enum class FailedLoad { ServerDocument, ErrorPage, Cancelled };
    static FailedLoad FailedLoadOutcome(bool isErrorPage, int errorDomain);

private:
    void readInput();
    void handle(const BrowserProtocol::Message& message);
    void send(QByteArrayView word, QByteArrayView argument = {});
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void announceStart(const QUrl& url);
    // What the owner's LocationURL gives: our error page after a failed load, else the page's address.
    QByteArray location() const;
    void end();
    void reportRenderer();

    QFile m_out;
    QSocketNotifier m_input;
    QTimer m_alive;
    QByteArray m_pending;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    // A navigation was asked for and its start not yet reported.
    bool m_startDue = false;
    bool m_ending = false;
    QString m_errorPage;
    qint64 m_renderer = 0;
};
