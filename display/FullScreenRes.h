// Resource id of the full-screen window's template (shared by the .rc file and the code).
#pragma once

#define IDD_FULLSCREEN 5300
