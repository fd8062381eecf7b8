#include "regtool/RunTool.h"

#include "regtool/Form1.h"
#include "regtool/LibraryEntry.h"

#include <cstdio>
#include <cstdlib>

int RunTool(RegMode mode)
{
    {
        Form1 form(mode);
        form.Form_Load();
    } // the form unloads; with it the program's only form is gone

    if (EntryThreadLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
