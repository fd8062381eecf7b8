#pragma once

// Listens on the system bus for the login manager's word that the machine has resumed from
// suspend, and wakes every timer sleeping until a moment of the clock (NoticeClockSet). Where
// there is no system bus or no login manager it does nothing. Call once, on the main thread.
void WatchForResume();
