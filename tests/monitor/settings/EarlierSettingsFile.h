#pragma once

#include <QByteArray>

// A settings file as the first release with alert options wrote it: its eight keys and none of the
// ones that came later (each of those is written only once it is chosen). Loading and saving it with
// nothing chosen must leave it byte for byte, whatever options have been added since.
inline const QByteArray EarlierSettingsFile = "[Alert]\nEmail=ops@example.org\n\n"
                                              "[Options]\nDownOnHttpError=0\nDownOnNameNotFound=0\n"
                                              "DownOnTimeout=1\nFailuresBeforeAlert=1\nMailPort=25\n"
                                              "MailSecurity=none\nMailUser=\nRecoveryMail=0\n\n"
                                              "[Settings]\nCheckMinutes=1\nWebSite=http://localhost/\n";
