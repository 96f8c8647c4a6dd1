/*
 * Carries out a command-line start: a site is logged in to and connected after any password check,
 * a file goes to Local Playback, and other kinds post Exit.
 */
#include "app/ViewCommandLine.h"

#include "app/ViewModes.h"
#include "config/ConfigRecords.h"

void RunCommandLineStart(ViewFields& v, IViewSurface& s, int kind)
{
    if (kind == 0) {
        // With the start prompt on, the password was asked as the program started.
        bool allowed = true;
        if ((s.PromptFlags() & PROMPT_START) == 0)
            allowed = RunCheckPassword(s, PROMPT_LOGIN);
        if (allowed) {
            if (s.LoginToNamedSite()) {
                // The mode and panel are set before SendConnect, which works on the view at once.
                v.nMode = MODE_REMOTE_VIEW;
                s.SetButtonState(ID_REMOTE_VIEW, 1);
                s.ShowLivePanel(true);
                s.SendConnect();
            } else {
                s.PostControlMessage(ID_EXIT);
            }
        }
    } else if (kind == 2) {
        s.TakeCommandLineFile();
        s.SendControlMessage(ID_LOCAL_PLAYBACK);
        // Zero keeps the test below from setting a timer for playback.
        v.wTimeout = 0;
    } else {
        s.PostControlMessage(ID_EXIT);
        return;
    }
    if (v.wTimeout != 0)
        s.SetRunLimitTimer(v.wTimeout * 1000u);
    v.wTimeout = 0xFFFF;
}
