#pragma once

// The indexes of the window's control arrays, by what each member is.
namespace FormIndex
{

enum Text1Index {
    WebSite = 0,
    CheckMinutes = 1,
    FailMinutes = 2, // never shown: it comes from the settings only
    ComputerName = 3,
    Unused = 4, // no place on the form; it keeps the array whole
    MailServer = 5,
    MailSender = 6,
    EmailAddress = 7,
};

enum Check1Index {
    DisplayMessage = 0, // never shown: it comes from the settings only
    NetSend = 1,
    SendEmail = 2,
    PlaySound = 3,
    AppOnTop = 4,
};

enum List1Index { Computers = 0, Addresses = 1 };

enum Combo1Index { CheckPerformance = 0 };

enum Command1Index { Start = 0, Stop = 1, CheckInet = 2 };

enum Image1Index { NormalPicture = 0, AlertPicture = 1, AlternateAlertPicture = 2 };

enum Image2Index { AddComputer = 0, RemoveComputer = 1, AddAddress = 2, RemoveAddress = 3 };

} // namespace FormIndex
