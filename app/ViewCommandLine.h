// The start the command line asks for, without windows: a site's live video (with its password, channel mask
// and run limit) or a recording file's playback. The view runs it once, from WM_VIEW_COMMAND_LINE.
#pragma once

#include "app/ViewControl.h"

// The start by the options' kind: 0 a site (-s), 2 a file (-f); any other kind only posts Exit. A site start
// asks the login password unless the start prompt already asked; -t sets the run limit of a site start only.
// Afterwards the run is unattended (wTimeout 0xFFFF).
void RunCommandLineStart(ViewFields& v, IViewSurface& s, int kind);
