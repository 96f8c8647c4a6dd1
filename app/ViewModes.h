// Operating modes, sessions and the toolbar of the main view, without windows: the controls each mode's set
// touches, the mode buttons, connecting and logging out, Exit, the program password, Image Save and Print,
// Configuration, Full Screen and Site Connect. The view's handlers run these over its fields and surface.
#pragma once
#include <cstdint>

#include "ViewVocabulary.h"
#include "app/ViewControl.h"

// ---- Control sets of the operating modes ---------------------------------------------------------------------

enum ControlSet { SET_IDLE = 0, SET_LIVE = 1, SET_REMOTE_PLAYBACK = 2, SET_LOCAL_PLAYBACK = 3 };
enum ControlAction {
    CTRL_UNTOUCHED = 0,
    CTRL_UNCHECK,  // the mode buttons when idle
    CTRL_DISABLE,
    CTRL_FOLLOW,  // enabled exactly when the set's argument is TRUE
};
// What a set does to the control with this id.
ControlAction ControlActionFor(ControlSet set, unsigned id);
// The ids every set speaks of, in the order the sets apply them; count in *pCount.
const unsigned* ControlSetIds(int* pCount);

// The controls of one mode's set (idle, live, remote or local playback) with its argument; the set's fields and
// what follows it are the caller's.
void ApplyControlSet(IViewSurface& s, ControlSet set, bool b);

// The three mode control sets with what follows them (the first split, live start, Stop, automatic play).
void EnableLiveControls(ViewFields& v, IViewSurface& s, bool b);
void EnableRemotePlaybackControls(ViewFields& v, IViewSurface& s, bool b);
void EnableLocalPlaybackControls(ViewFields& v, IViewSurface& s, bool b);

// ---- Modes and sessions ---------------------------------------------------------------------------------------

// A mode button (ViewMode of its mode) after its click toggled it. Local Playback does nothing while it is
// current; otherwise every session is logged out and the mode starts again.
void RunModeButton(ViewFields& v, IViewSurface& s, int buttonMode);
// The login dialog, then a connect (OK) or a reset (Cancel).
void RunSelectSite(IViewSurface& s);
// Opens the login's sessions; with none, a reset and box 8015. Returns 1 when sessions opened.
int RunConnect(ViewFields& v, IViewSurface& s);
// wParam not 0: one site closed (lParam); 0: every session logged out, false when the operator refused.
bool RunDisconnect(ViewFields& v, IViewSurface& s, uintptr_t wParam, intptr_t lParam);
// Exit: deferred while playback steps run; else logout, exit password, close.
void RunExit(ViewFields& v, IViewSurface& s);
// The program password for a prompt flag (PROMPT_* of the system settings); true = go on. Asked only when a
// password is set and the flag is on.
bool RunCheckPassword(IViewSurface& s, uint32_t flag);

// ---- The toolbar ----------------------------------------------------------------------------------------------

// Image Save: live video or playback stopped first (and left stopped), then the snapshot.
void RunImageSave(ViewFields& v, IViewSurface& s);
// Image Print: stopped as for Image Save, then the print-contents dialog and the print or its preview.
void RunImagePrint(ViewFields& v, IViewSurface& s);
// Configuration behind the program password of PROMPT_CONFIG.
void RunConfiguration(IViewSurface& s);
// Full Screen: ignored while idle or already on.
void RunFullScreen(ViewFields& v, IViewSurface& s);
// Site Connect: the selected pane's site connected again; the button is disabled either way.
void RunSiteConnect(ViewFields& v, IViewSurface& s);
