/*
 * Connects documents, views, frame windows and a document template, from opening a file through
 * command routing to closing. The template creates a document and then a frame, whose WM_CREATE
 * creates the view; a CCreateContext passed along with window creation tells the view which
 * document to join. Commands reach the active view and its document before the frame and the
 * application. Frames and views delete themselves after their windows are destroyed, and whichever
 * of a document and its view goes first clears the link held by the other.
 */
#include "framework/framework.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

LPCSTR FwRegisterNamedClass(LPCSTR name, UINT style, HBRUSH hbr);

// ---- CDocument -------------------------------------------------------------------------------------------

CDocument::~CDocument()
{
    // A view may outlive the document; without this its destructor would call RemoveView on a
    // deleted object.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument()
{
    // The same document object is reused for each new file, so old contents have to go first.
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName)
{
    CFile file;
    // Opened before DeleteContents, so a file that cannot be opened leaves the current document as
    // it was.
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite)) {
        AfxMessageBox("The file could not be opened.", MB_ICONEXCLAMATION);
        return FALSE;
    }
    DeleteContents();
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    ar.Close();
    // Cleared after Serialize, in case loading marks the document as modified.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName)
{
    CFile file;
    // modeCreate empties an existing file, so from here on its previous contents are gone.
    if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        AfxMessageBox("The file could not be written.", MB_ICONEXCLAMATION);
        return FALSE;
    }
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    // Buffered data may fail only when it is written out, so the result is taken after Flush and
    // before Close. On failure the modified flag stays set.
    BOOL ok = ar.Flush() && !ar.HasFailed();
    ar.Close();
    if (ok)
        SetModifiedFlag(FALSE);
    return ok;
}

void CDocument::OnCloseDocument()
{
    BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;  // not while its frames go
    // Collected first, because destroying a frame deletes its views and each of them removes
    // itself from m_views. A frame holding two views is listed once, so it is not destroyed twice.
    std::vector<CFrameWnd*> frames;
    for (CView* v : m_views)
        if (CFrameWnd* f = v->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), f) == frames.end())
                frames.push_back(f);
    for (CFrameWnd* f : frames)
        f->DestroyWindow();
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    // After this the document may be gone; callers must not use it when OnCloseDocument returns.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The list does not own its views; each one leaves it through RemoveView in its destructor.
void CDocument::AddView(CView* pView)
{
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // A null sender updates every view. OnUpdate must not add or remove views, as that would
    // invalidate this iteration.
    for (CView* v : m_views)
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
}

// Stores the text only; the caption changes at the next OnUpdateFrameTitle.
void CDocument::SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }

// ---- CView -----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_PAINT()
    ON_WM_CREATE()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    // Climbs past windows in between, such as a splitter, to the nearest frame that has a
    // permanent object.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* p = CWnd::FromHandlePermanent(h);
        if (p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return (CFrameWnd*)p;
    }
    return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass =
            FwRegisterNamedClass("AfxFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, (HBRUSH)(COLOR_WINDOW + 1));
    // The sunken client edge takes the place of the plain border.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The same pointer that was given to Create as the context. Without a context or a document
    // the view is still created, but belongs to no document.
    auto* pContext = (CCreateContext*)lpcs->lpCreateParams;
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnPaint()
{
    // CPaintDC validates the update region, without which Windows would keep sending WM_PAINT.
    // OnPrepareDC comes before OnDraw so that its mapping settings apply to the drawing.
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

// A null sender and no hint ask for a complete update.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

// The default ignores the hint and repaints everything; a derived view can use it to redraw less.
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

// The view's own handlers win over those of its document.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Views must therefore be created with new and not be used once their window is destroyed.
void CView::PostNcDestroy() { delete this; }

// ---- CFrameWnd -------------------------------------------------------------------------------------------

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass =
            FwRegisterNamedClass("AfxFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, (HBRUSH)(COLOR_WINDOW + 1));
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    m_strTitle = lpszWindowName;
    HMENU hMenu = nullptr;
    // LoadMenuA gives a menu this function has to release until a window has taken it over.
    if (lpszMenuName)
        hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
    m_pCreateContext = pContext;
    int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    // rectDefault has CW_USEDEFAULT on the left and 0 on the right, so the subtraction above
    // yields no usable size. Windows picks the size instead.
    if (rect.left == CW_USEDEFAULT)
        cx = cy = CW_USEDEFAULT;
    // FWS_ADDTOTITLE travels in the style (a bit no frame class uses), so PreCreateWindow can drop it.
    BOOL ok = CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy, pParentWnd->GetSafeHwnd(),
                       hMenu, pContext);
    // PreCreateWindow may have dropped the menu.
    if (hMenu && (!ok || ::GetMenu(m_hWnd) != hMenu))
        ::DestroyMenu(hMenu);
    return ok;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString full, title;
    full.LoadString(nIDResource);
    // The resource string holds several fields separated by newlines, and the first is the frame's
    // title. "Editor\nUntitled" gives "Editor".
    int nl = full.Find('\n');
    title = nl < 0 ? full : full.Left(nl);
    HINSTANCE hInst = AfxGetResourceHandle();
    // The menu is optional: looking it up first avoids asking Create to load one that does not
    // exist.
    LPCSTR menu = ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDResource), (LPCSTR)RT_MENU) ? MAKEINTRESOURCEA(nIDResource)
                                                                                         : nullptr;
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, menu, 0, pContext))
        return FALSE;
    // Also optional; a null table makes PreTranslateMessage pass the keys on.
    m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource));
    HICON hIcon = ::LoadIconA(hInst, MAKEINTRESOURCEA(nIDResource));
    if (hIcon)
        SetIcon(hIcon, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    auto* pContext = (CCreateContext*)lpcs->lpCreateParams;
    // Returning -1 makes the creation of the window fail. The client has to exist before
    // RecalcLayout, which looks it up by its id.
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // Without a view class the frame is created empty, which counts as success.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    // The runtime class may be any CObject, so the type is checked before the cast to CWnd.
    if (!pObject || !pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete pObject;
        return nullptr;
    }
    CWnd* pView = (CWnd*)pObject;
    CRect r;
    GetClientRect(&r);
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, nID, pContext)) {
        // A view whose creation failed has deleted itself (PostNcDestroy) only if its window existed.
        return nullptr;
    }
    // The first view becomes the active one, from which commands and GetActiveDocument start.
    if (!m_pViewActive && pView->IsKindOf(RUNTIME_CLASS(CView)))
        m_pViewActive = (CView*)pView;
    return pView;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Stretches the first pane over the whole client area; a frame without that pane is left
    // alone.
    HWND hView = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (!hView)
        return;
    CRect r;
    GetClientRect(&r);
    ::SetWindowPos(hView, nullptr, 0, 0, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimised frame has no useful client area, so the view keeps its former size.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL) { m_pViewActive = pViewNew; }

CDocument* CFrameWnd::GetActiveDocument() const { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* pDoc = GetActiveDocument();
    // With document "notes.txt" and frame title "Editor" the caption is "notes.txt - Editor";
    // otherwise it is just "Editor".
    if (bAddToTitle && pDoc) {
        CString t = pDoc->GetTitle() + " - " + m_strTitle;
        SetWindowText(t);
    } else {
        SetWindowText(m_strTitle);
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // Finds a view that was put into the pane without going through CreateView.
    if (!m_pViewActive) {
        CWnd* p = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
        if (p && p->IsKindOf(RUNTIME_CLASS(CView)))
            m_pViewActive = (CView*)p;
    }
    // Sent before the frame is shown, so the views are up to date at their first painting. The
    // TRUE includes nested windows, which reaches views inside a splitter.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    OnUpdateFrameTitle((GetStyle() & FWS_ADDTOTITLE) != 0);
    (void)pDoc;
    if (bMakeVisible) {
        CWinApp* pApp = AfxGetApp();
        // The main window follows the show command the program was started with, such as
        // minimised; other frames are simply shown.
        ShowWindow(pApp && pApp->m_pMainWnd == this ? pApp->m_nCmdShow : SW_SHOW);
        UpdateWindow();
    }
}

// The first handler found wins, so a view can take over a command that the frame or the
// application also handles.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The view (and through it its document) first, then the frame, then the application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // A translated key becomes a command sent to this frame. Returning TRUE then keeps the key
    // from being dispatched as well.
    if (m_hAccelTable && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg) != 0;
    return FALSE;
}

void CFrameWnd::OnClose()
{
    if (AfxGetModalDepth() > 0) {
        // Destroying windows under a running modal loop would pull its owner away; close afterwards.
        AfxPostWhenNotModal(m_hWnd, WM_CLOSE);
        return;
    }
    CDocument* pDoc = GetActiveDocument();
    // The document can refuse, and the frame then stays open.
    if (pDoc && !pDoc->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    if (pDoc && pApp && pApp->m_pMainWnd == this) {
        // The last frame: the document goes with it (it destroys this frame).
        pDoc->OnCloseDocument();
        // DestroyWindow may have run inside that call and deleted this frame, so no member may be
        // used from here on.
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // Windows destroys a menu together with the window it is attached to, so the handle is just
    // forgotten.
    if (m_hMenu)
        m_hMenu = nullptr;
    CWnd::OnDestroy();
}

// Frames too must be created with new; DestroyWindow ends the life of the object.
void CFrameWnd::PostNcDestroy() { delete this; }

// ---- templates -------------------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

BOOL CDocTemplate::GetDocString(CString& rString, int index) const
{
    // A string set on the template takes precedence over the resource.
    CString all = m_strDocStrings;
    if (all.IsEmpty())
        all.LoadString(m_nIDResource);
    rString.Empty();
    // Each pass cuts off one field. For "Editor\nUntitled\nText" and index 1, one pass leaves
    // "Untitled\nText", and the part before the newline is the result. An index past the last
    // field returns FALSE with rString empty.
    for (int i = 0; i < index; ++i) {
        int nl = all.Find('\n');
        if (nl < 0)
            return FALSE;
        all = all.Mid(nl + 1);
    }
    int nl = all.Find('\n');
    rString = nl < 0 ? all : all.Left(nl);
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* p = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    if (!p || !p->IsKindOf(RUNTIME_CLASS(CDocument))) {
        delete p;
        return nullptr;
    }
    auto* pDoc = (CDocument*)p;
    // Lets the document's destructor tell the template that it is gone.
    pDoc->m_pDocTemplate = this;
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd*)
{
    CObject* p = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    if (!p || !p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        delete p;
        return nullptr;
    }
    auto* pFrame = (CFrameWnd*)p;
    // The context goes through LoadFrame into window creation and comes back in WM_CREATE, where
    // the frame reads the view class and the view reads the document.
    CCreateContext context;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // A frame whose window never came to be is still ours to delete.
        if (!pFrame->m_hWnd)
            delete pFrame;
        return nullptr;
    }
    return pFrame;
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document may live longer than the template and must not call back into it from its
    // destructor.
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDoc = m_pOnlyDoc;
    CFrameWnd* pFrame = nullptr;
    BOOL bCreated = FALSE;
    if (pDoc) {
        // An existing document keeps its window, found through its first view. With no view left,
        // a new frame is built for it below.
        if (pDoc->GetViewCount() > 0)
            pFrame = pDoc->GetView(0)->GetParentFrame();
    } else {
        pDoc = CreateNewDocument();
        if (!pDoc) {
            AfxMessageBox("The document could not be created.", MB_ICONEXCLAMATION);
            return nullptr;
        }
        m_pOnlyDoc = pDoc;
        // Remembers what this call made, so that a failure later does not close a window the user
        // already had.
        bCreated = TRUE;
    }
    if (!pFrame) {
        BOOL bAutoDelete = pDoc->m_bAutoDelete;
        // Held off while the frame is built: OnCloseDocument would otherwise delete the document
        // still in use here.
        pDoc->m_bAutoDelete = FALSE;
        pFrame = CreateNewFrame(pDoc, nullptr);
        pDoc->m_bAutoDelete = bAutoDelete;
        if (!pFrame) {
            AfxMessageBox("The window could not be created.", MB_ICONEXCLAMATION);
            // The destructor calls RemoveDocument, which also clears m_pOnlyDoc.
            if (bCreated)
                delete pDoc;
            return nullptr;
        }
    }
    CString title;
    GetDocString(title, 1);
    if (lpszPathName == nullptr) {
        // Set before OnNewDocument, so an override can still choose another title.
        pDoc->SetTitle(title.IsEmpty() ? "Untitled" : (LPCSTR)title);
        if (!pDoc->OnNewDocument()) {
            // Destroying the frame does not delete the document; it stays in m_pOnlyDoc, and the
            // next call gives it a new frame.
            if (bCreated)
                pFrame->DestroyWindow();
            return nullptr;
        }
    } else {
        if (!pDoc->OnOpenDocument(lpszPathName)) {
            if (bCreated)
                pFrame->DestroyWindow();
            return nullptr;
        }
        // The path is stored after a successful load, so a failed one leaves the old path in
        // place.
        pDoc->SetPathName(lpszPathName);
        CString name = lpszPathName;
        // In "C:\data\a.txt" the last backslash is at 7, and Mid(8) gives "a.txt". Without a
        // backslash ReverseFind returns -1, and Mid(0) keeps the whole name.
        pDoc->SetTitle(name.Mid(name.ReverseFind('\\') + 1));
    }
    CWinApp* pApp = AfxGetApp();
    // Must precede InitialUpdateFrame, which compares the frame with m_pMainWnd to choose the show
    // command.
    if (pApp && !pApp->m_pMainWnd)
        pApp->m_pMainWnd = pFrame;
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
    return pDoc;
}

void CSingleDocTemplate::CloseAllDocuments(BOOL)
{
    if (m_pOnlyDoc)
        m_pOnlyDoc->OnCloseDocument();
}

// ---- the application's side ------------------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The application owns a single template, so adding another deletes the one before it.
    delete m_pDocTemplate;
    m_pDocTemplate = pTemplate;
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew returns nothing, so success is judged by whether a main window exists.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    // Other commands need no document here, and start-up goes on.
    default:
        return TRUE;
    }
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::OnFileNew()
{
    // A null path makes the template start a new document instead of loading a file.
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||", m_pMainWnd);
    // Cancelling leaves the current document untouched.
    if (dlg.DoModal() == IDOK)
        OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    // CSingleDocTemplate ignores bEndSession and closes its document without asking.
    if (m_pDocTemplate)
        m_pDocTemplate->CloseAllDocuments(bEndSession);
}
