// Message maps. Each class with a map writes DECLARE_MESSAGE_MAP() in its body and, in its .cpp,
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_BN_CLICKED(IDC_X, OnX)
//     ON_WM_PAINT()
//   END_MESSAGE_MAP()
// Handlers are named without '&' (OnX, or CBase::OnX to call a base's handler). Each entry holds a small
// thunk that unpacks wParam/lParam and calls the handler with its usual signature; lookups walk from the
// object's own map through its bases' maps.
#pragma once

#include <windows.h>
#include <commctrl.h>

class CCmdTarget;

#define afx_msg

// Reflected notifications are looked up in the child's map under WM_REFLECT_BASE + the message.
#define WM_REFLECT_BASE 0xBC00
// Sent to a frame's descendants after the document is ready.
#define WM_INITIALUPDATE 0x0364

// The return value says whether the message was handled; the message's own result travels
// separately through pResult. It is a plain function pointer, which the thunk lambdas can fill
// because they capture nothing.
typedef BOOL (*AFX_MSGTHUNK)(CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// One row of a map, in one of three shapes: a fixed message number alone, a registered message
// with nMessage 0 and pRegistered set, or a command or notification with a code and an id range.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;            // the window message (WM_COMMAND, WM_NOTIFY, WM_REFLECT_BASE + m, ...)
    UINT nCode;               // WM_COMMAND / WM_NOTIFY: the notification code
    UINT nID;                 // WM_COMMAND / WM_NOTIFY: first control or command id
    // Equal to nID in rows for a single id, so one range test serves both kinds of row.
    UINT nLastID;             // last id of a range
    // Registered numbers are known only at run time. Holding the variable's address lets the row
    // pick up a number assigned after the table was built.
    const UINT* pRegistered;  // ON_REGISTERED_MESSAGE: where the message number is held
    // The end has to be recognised by this field, since rows for registered messages also have
    // nMessage 0.
    AFX_MSGTHUNK pfn;         // nullptr ends the map
};

struct AFX_MSGMAP {
    // A function and not a pointer to the map, so the base's static table is built when asked for
    // and the order in which source files are initialised does not matter.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The map macros read as a table, one message a line, with bodies laid out by hand; the formatter would spread
// each entry over several lines.
// clang-format off
#define DECLARE_MESSAGE_MAP()                       \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override;

// GetMessageMap is virtual and finds the map of the object's real class; GetThisMessageMap is
// static and names the map of one given class. The table sits inside a member function so that its
// thunks may call protected and private handlers. ThisClass is the type the thunks cast to, and an
// empty map leaves it unused, hence the attribute.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    typedef theClass ThisClass __attribute__((unused));                         \
    typedef baseClass TheBaseClass;                                             \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the closing row and links to the map of the class named as baseClass. Naming a class
// further up than the direct base would drop the handlers of the classes skipped in between.
#define END_MESSAGE_MAP()                                                      \
      {0, 0, 0, 0, nullptr, nullptr}};                                          \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                         \
  }

// A thunk whose body sees p (the object), wParam, lParam and pResult, and reports the message handled.
#define FW_THUNK(...)                                                                      \
  [](CCmdTarget* pT, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> BOOL { \
    ThisClass* p = static_cast<ThisClass*>(pT);                                            \
    (void)p; (void)nMsg; (void)wParam; (void)lParam; (void)pResult;                        \
    __VA_ARGS__;                                                                           \
    return TRUE;                                                                           \
  }
// The same for handlers whose BOOL result says whether the message was handled (the _EX forms).
#define FW_THUNK_EX(...)                                                                   \
  [](CCmdTarget* pT, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> BOOL { \
    ThisClass* p = static_cast<ThisClass*>(pT);                                            \
    (void)p; (void)nMsg; (void)wParam; (void)lParam; (void)pResult;                        \
    __VA_ARGS__;                                                                           \
  }
// Takes the handle from either wParam or lParam, which are integers until cast.
#define FW_WND(h) CWnd::FromHandle((HWND)(h))

// ---- messages with their own numbers -------------------------------------------------------------------
#define ON_MESSAGE(message, memberFxn) \
  {(UINT)(message), 0, 0, 0, nullptr, FW_THUNK(*pResult = p->memberFxn(wParam, lParam))},
// The row stores the address of nMessageVariable, so this must be a variable that lives as long as
// the table, not a constant or a temporary.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0, 0, 0, 0, &(nMessageVariable), FW_THUNK(*pResult = p->memberFxn(wParam, lParam))},
// Thread messages (posted with no window) reach the application's map through the same entries.
#define ON_THREAD_MESSAGE(message, memberFxn) \
  {(UINT)(message), 0, 0, 0, nullptr, FW_THUNK(p->memberFxn(wParam, lParam); *pResult = 0)},
// Nobody waits for the result of a posted message, so the handler's return value is dropped and
// the result is set to 0.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
  {0, 0, 0, 0, &(nMessageVariable), FW_THUNK(p->memberFxn(wParam, lParam); *pResult = 0)},

// ---- commands and control notifications (WM_COMMAND) ------------------------------------------------------
// A menu or accelerator command arrives with code 0, the same as BN_CLICKED, so ON_COMMAND also takes
// button clicks. Range handlers receive the id in wParam.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, (UINT)(id), (UINT)(id), nullptr, FW_THUNK(p->memberFxn())},
// The two ids become nID and nLastID, and the handler is given the actual id so that it can tell
// the commands apart.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, 0, (UINT)(id), (UINT)(idLast), nullptr, FW_THUNK(p->memberFxn((UINT)wParam))},
// A handler returning FALSE reports the command as not handled, which ON_COMMAND cannot do.
#define ON_COMMAND_EX(id, memberFxn) \
  {WM_COMMAND, 0, (UINT)(id), (UINT)(id), nullptr, FW_THUNK_EX(return p->memberFxn((UINT)wParam))},
// The general row behind the shorthands from ON_BN_CLICKED to ON_STN_CLICKED. The handler takes no
// arguments, so a handler shared by several ids cannot tell which control called.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, FW_THUNK(p->memberFxn())},
// The thunk passes wParam on without LOWORD, so whoever calls it must supply the bare id, without
// the notification code in the high word.
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, FW_THUNK(p->memberFxn((UINT)wParam))},
// BN_CLICKED is 0, so ON_BN_CLICKED(IDC_X, OnX) makes the same row as ON_COMMAND(IDC_X, OnX):
// WM_COMMAND, code 0, ids IDC_X to IDC_X.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// Buttons send focus notifications only with the BS_NOTIFY style.
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// EN_UPDATE comes before the edit control redraws the changed text, EN_CHANGE after it.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
// Sent when the user accepts a choice; CBN_SELCHANGE also comes while the arrow keys move through
// the list.
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
// List boxes send this and LBN_DBLCLK only with the LBS_NOTIFY style.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// Static controls send clicks only with the SS_NOTIFY style.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// ---- WM_NOTIFY -------------------------------------------------------------------------------------------
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                 \
  {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr,          \
   FW_THUNK(p->memberFxn((NMHDR*)lParam, pResult))},
// The id comes from the NMHDR, not from wParam. The thunk leaves *pResult alone, so a handler
// whose answer matters must set it. Common control codes are negative and the cast to UINT wraps
// them: NM_CLICK, -2, is stored as 0xFFFFFFFE.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                   \
  {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr,      \
   FW_THUNK(p->memberFxn((UINT)((NMHDR*)lParam)->idFrom, (NMHDR*)lParam, pResult))},

// ---- reflected to the control's own object ---------------------------------------------------------------
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, FW_THUNK(p->memberFxn())},
// The ids are 0 because the row sits in the control's own map, where the sender is already known.
// Returning FALSE reports the notification as not handled by the control.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
  {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, FW_THUNK_EX(return p->memberFxn())},
// The offset keeps these rows apart from notifications the control gets from its own children:
// WM_NOTIFY is 0x004E, so the reflected number is 0xBC4E.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                     \
  {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr,                  \
   FW_THUNK(p->memberFxn((NMHDR*)lParam, pResult))},
// The handler gives two answers: its BOOL says whether it took the notification, and *pResult
// holds the value for the sender.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                  \
  {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr,                  \
   FW_THUNK_EX(return p->memberFxn((NMHDR*)lParam, pResult))},
// Subtracting both bases turns the message into a CTLCOLOR_ index: WM_CTLCOLOREDIT, 0x0133,
// arrives as 0xBD33 and gives 1, CTLCOLOR_EDIT. A null brush returns before *pResult is touched.
#define FW_ON_CTLCOLOR_REFLECT(m)                                                         \
  {WM_REFLECT_BASE + (m), 0, 0, 0, nullptr, FW_THUNK_EX(                                  \
      HBRUSH hbr = p->CtlColor(CDC::FromHandle((HDC)wParam), nMsg - WM_REFLECT_BASE - WM_CTLCOLORMSGBOX); \
      if (!hbr) return FALSE; *pResult = (LRESULT)hbr; return TRUE)},
// HBRUSH CtlColor(CDC*, UINT nCtlColor); a null brush leaves the message to the parent's default.
#define ON_WM_CTLCOLOR_REFLECT()                                                                      \
  FW_ON_CTLCOLOR_REFLECT(WM_CTLCOLORMSGBOX) FW_ON_CTLCOLOR_REFLECT(WM_CTLCOLOREDIT)                    \
  FW_ON_CTLCOLOR_REFLECT(WM_CTLCOLORLISTBOX) FW_ON_CTLCOLOR_REFLECT(WM_CTLCOLORBTN)                    \
  FW_ON_CTLCOLOR_REFLECT(WM_CTLCOLORDLG) FW_ON_CTLCOLOR_REFLECT(WM_CTLCOLORSCROLLBAR)                  \
  FW_ON_CTLCOLOR_REFLECT(WM_CTLCOLORSTATIC)

// ---- window messages with unpacked parameters -------------------------------------------------------------
#define FW_ON_VOID(msg, call) {msg, 0, 0, 0, nullptr, FW_THUNK(call; *pResult = 0)},
// The result matters here: 0 lets creation go on and -1 makes it fail.
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, nullptr, FW_THUNK(*pResult = (LRESULT)p->OnCreate((LPCREATESTRUCT)lParam))},
#define ON_WM_DESTROY() FW_ON_VOID(WM_DESTROY, p->OnDestroy())
// Destroying the window is the default action for WM_CLOSE, so a handler that wants the window
// gone must see to it.
#define ON_WM_CLOSE() FW_ON_VOID(WM_CLOSE, p->OnClose())
// The handler must validate the update region, normally through BeginPaint, or Windows keeps
// sending WM_PAINT.
#define ON_WM_PAINT() FW_ON_VOID(WM_PAINT, p->OnPaint())
#define ON_WM_NCPAINT() FW_ON_VOID(WM_NCPAINT, p->OnNcPaint())
// A nonzero result tells Windows the background is done; zero leaves it marked for erasing at
// paint time.
#define ON_WM_ERASEBKGND() \
  {WM_ERASEBKGND, 0, 0, 0, nullptr, FW_THUNK(*pResult = p->OnEraseBkgnd(CDC::FromHandle((HDC)wParam)))},
#define ON_WM_TIMER() FW_ON_VOID(WM_TIMER, p->OnTimer((UINT_PTR)wParam))
#define ON_WM_SIZE() FW_ON_VOID(WM_SIZE, p->OnSize((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)))
// The words are signed: a client area starting 10 pixels left of the primary monitor arrives as
// 0xFFF6, which is -10.
#define ON_WM_MOVE() FW_ON_VOID(WM_MOVE, p->OnMove((short)LOWORD(lParam), (short)HIWORD(lParam)))
#define ON_WM_SHOWWINDOW() FW_ON_VOID(WM_SHOWWINDOW, p->OnShowWindow((BOOL)wParam, (UINT)lParam))
#define ON_WM_ENABLE() FW_ON_VOID(WM_ENABLE, p->OnEnable((BOOL)wParam))
#define ON_WM_MOUSEMOVE() FW_ON_VOID(WM_MOUSEMOVE, p->OnMouseMove((UINT)wParam, CPoint(lParam)))
#define ON_WM_LBUTTONDOWN() FW_ON_VOID(WM_LBUTTONDOWN, p->OnLButtonDown((UINT)wParam, CPoint(lParam)))
#define ON_WM_LBUTTONUP() FW_ON_VOID(WM_LBUTTONUP, p->OnLButtonUp((UINT)wParam, CPoint(lParam)))
// Sent only to windows whose class has CS_DBLCLKS.
#define ON_WM_LBUTTONDBLCLK() FW_ON_VOID(WM_LBUTTONDBLCLK, p->OnLButtonDblClk((UINT)wParam, CPoint(lParam)))
#define ON_WM_RBUTTONDOWN() FW_ON_VOID(WM_RBUTTONDOWN, p->OnRButtonDown((UINT)wParam, CPoint(lParam)))
#define ON_WM_RBUTTONUP() FW_ON_VOID(WM_RBUTTONUP, p->OnRButtonUp((UINT)wParam, CPoint(lParam)))
#define ON_WM_RBUTTONDBLCLK() FW_ON_VOID(WM_RBUTTONDBLCLK, p->OnRButtonDblClk((UINT)wParam, CPoint(lParam)))
// Hover and leave messages come only after a TrackMouseEvent request, and each one ends its
// request, so it has to be made again.
#define ON_WM_MOUSEHOVER() FW_ON_VOID(WM_MOUSEHOVER, p->OnMouseHover((UINT)wParam, CPoint(lParam)))
#define ON_WM_MOUSELEAVE() FW_ON_VOID(WM_MOUSELEAVE, p->OnMouseLeave())
// The high word is signed: one notch towards the user arrives as 0xFF88, which is -120. The point
// is in screen coordinates, unlike that of the button and move messages.
#define ON_WM_MOUSEWHEEL() \
  {WM_MOUSEWHEEL, 0, 0, 0, nullptr, FW_THUNK(*pResult = p->OnMouseWheel(LOWORD(wParam), (short)HIWORD(wParam), CPoint(lParam)))},
#define ON_WM_CAPTURECHANGED() FW_ON_VOID(WM_CAPTURECHANGED, p->OnCaptureChanged(FW_WND(lParam)))
// The window here is the one losing the focus; in ON_WM_KILLFOCUS it is the one receiving it.
#define ON_WM_SETFOCUS() FW_ON_VOID(WM_SETFOCUS, p->OnSetFocus(FW_WND(wParam)))
#define ON_WM_KILLFOCUS() FW_ON_VOID(WM_KILLFOCUS, p->OnKillFocus(FW_WND(wParam)))
// lParam is split into the repeat count and the flags. Bit 30, set when the key was already down,
// is therefore 0x4000 in the flags argument.
#define ON_WM_KEYDOWN() FW_ON_VOID(WM_KEYDOWN, p->OnKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_KEYUP() FW_ON_VOID(WM_KEYUP, p->OnKeyUp((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_SYSKEYDOWN() FW_ON_VOID(WM_SYSKEYDOWN, p->OnSysKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_CHAR() FW_ON_VOID(WM_CHAR, p->OnChar((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
// The words are the hit-test code and the mouse message. TRUE stops Windows from setting another
// cursor.
#define ON_WM_SETCURSOR() \
  {WM_SETCURSOR, 0, 0, 0, nullptr, FW_THUNK(*pResult = p->OnSetCursor(FW_WND(wParam), LOWORD(lParam), HIWORD(lParam)))},
// The point is in screen coordinates and must be converted before it is compared with the client
// area.
#define ON_WM_NCHITTEST() {WM_NCHITTEST, 0, 0, 0, nullptr, FW_THUNK(*pResult = p->OnNcHitTest(CPoint(lParam)))},
#define ON_WM_NCLBUTTONDOWN() FW_ON_VOID(WM_NCLBUTTONDOWN, p->OnNcLButtonDown((UINT)wParam, CPoint(lParam)))
#define ON_WM_DRAWITEM() FW_ON_VOID(WM_DRAWITEM, p->OnDrawItem((int)wParam, (LPDRAWITEMSTRUCT)lParam))
#define ON_WM_MEASUREITEM() FW_ON_VOID(WM_MEASUREITEM, p->OnMeasureItem((int)wParam, (LPMEASUREITEMSTRUCT)lParam))
// The seven messages are consecutive, so the subtraction gives the CTLCOLOR_ index:
// WM_CTLCOLORSTATIC, 0x0138, less 0x0132 is 6. Unlike the reflected form, this reports the message
// handled whatever the brush.
#define FW_ON_CTLCOLOR(m) \
  {m, 0, 0, 0, nullptr, FW_THUNK(*pResult = (LRESULT)p->OnCtlColor(CDC::FromHandle((HDC)wParam), FW_WND(lParam), nMsg - WM_CTLCOLORMSGBOX))},
#define ON_WM_CTLCOLOR()                                                                          \
  FW_ON_CTLCOLOR(WM_CTLCOLORMSGBOX) FW_ON_CTLCOLOR(WM_CTLCOLOREDIT) FW_ON_CTLCOLOR(WM_CTLCOLORLISTBOX) \
  FW_ON_CTLCOLOR(WM_CTLCOLORBTN) FW_ON_CTLCOLOR(WM_CTLCOLORDLG) FW_ON_CTLCOLOR(WM_CTLCOLORSCROLLBAR) \
  FW_ON_CTLCOLOR(WM_CTLCOLORSTATIC)
// The position has only 16 bits, so longer ranges need GetScrollInfo. lParam is 0 when the
// window's own scroll bar sent the message.
#define ON_WM_HSCROLL() FW_ON_VOID(WM_HSCROLL, p->OnHScroll(LOWORD(wParam), (short)HIWORD(wParam), (CScrollBar*)FW_WND(lParam)))
#define ON_WM_VSCROLL() FW_ON_VOID(WM_VSCROLL, p->OnVScroll(LOWORD(wParam), (short)HIWORD(wParam), (CScrollBar*)FW_WND(lParam)))
// The arguments do not follow the word order: the minimized flag, from the high word, comes last.
#define ON_WM_ACTIVATE() FW_ON_VOID(WM_ACTIVATE, p->OnActivate(LOWORD(wParam), FW_WND(lParam), HIWORD(wParam)))
#define ON_WM_ACTIVATEAPP() FW_ON_VOID(WM_ACTIVATEAPP, p->OnActivateApp((BOOL)wParam, (DWORD)lParam))
#define ON_WM_GETMINMAXINFO() FW_ON_VOID(WM_GETMINMAXINFO, p->OnGetMinMaxInfo((MINMAXINFO*)lParam))
// Windows uses the low four bits of wParam itself, and they are passed on here, so compare after
// masking with 0xFFF0.
#define ON_WM_SYSCOMMAND() FW_ON_VOID(WM_SYSCOMMAND, p->OnSysCommand((UINT)wParam, lParam))
// A menu asked for from the keyboard has lParam -1, which unpacks to the point (-1, -1).
#define ON_WM_CONTEXTMENU() FW_ON_VOID(WM_CONTEXTMENU, p->OnContextMenu(FW_WND(wParam), CPoint(lParam)))
// WM_SIZE and WM_MOVE come from the default handling of this message, so a handler that does not
// call it stops them.
#define ON_WM_WINDOWPOSCHANGED() FW_ON_VOID(WM_WINDOWPOSCHANGED, p->OnWindowPosChanged((WINDOWPOS*)lParam))
#define ON_WM_WINDOWPOSCHANGING() FW_ON_VOID(WM_WINDOWPOSCHANGING, p->OnWindowPosChanging((WINDOWPOS*)lParam))
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, nullptr, FW_THUNK(*pResult = (LRESULT)p->OnGetDlgCode())},
#define ON_WM_CANCELMODE() FW_ON_VOID(WM_CANCELMODE, p->OnCancelMode())
// clang-format on
