// The application framework: a small MFC-style layer over Win32 (see README.md in this folder).
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstring>
#include <vector>

#include "framework/String.h"
#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/Time.h"
#include "framework/File.h"
#include "framework/MessageMap.h"
#include "framework/Wnd.h"
#include "framework/Gdi.h"
#include "framework/App.h"
#include "framework/MessageBox.h"
#include "framework/Dialog.h"
#include "framework/Controls.h"
#include "framework/DocView.h"
#include "framework/FileDialog.h"
#include "framework/Print.h"
#include "framework/PropertySheet.h"
