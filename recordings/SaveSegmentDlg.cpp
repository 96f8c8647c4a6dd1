/*
 * Runs the dialog that saves a recording, or a minute range of chosen channels, to a new file.
 * Channel and minute edits recompute the segment's index range and size, and OnOK copies these
 * into the writer's parameters, checks disk space and opens the output. A local save then runs to
 * its end inside OnOK, while a remote one goes on reply by reply through OnDownloadData. The
 * writer calls back into the dialog for questions, progress, message pumping and locking. The
 * control mask tells idle from saving, so OK doubles as Abort.
 */
#include "recordings/SaveSegmentDlg.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "config/LangString.h"
#include "recordings/RecordFileIO.h"
#include "recordings/RecordIndex.h"
#include "recordings/SegmentRes.h"
#include "recordings/SignatureSettings.h"

using namespace segplan;

namespace {

// Writes the low byte first whatever the machine's own byte order: 0x00012000 becomes 00 20 01 00.
void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

// The minute fields are handled when they lose focus, not on each keystroke, so a half-typed
// number is neither clamped nor used for a size.
BEGIN_MESSAGE_MAP(CSaveSegmentDlg, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SEG_CHANNEL_FIRST, IDC_SEG_CHANNEL_LAST, OnChannel)
    ON_EN_KILLFOCUS(IDC_SEG_START_MINUTE, OnStartMinuteKillFocus)
    ON_EN_KILLFOCUS(IDC_SEG_END_MINUTE, OnEndMinuteKillFocus)
    ON_BN_CLICKED(IDC_SEG_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_SEG_SAVE_ALL, OnSaveAll)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSaveSegmentDlg::CSaveSegmentDlg(CWnd* pParent, ISaveSegmentHost* pHost)
    : CDialog(IDD_SAVE_SEGMENT, pParent), m_writer(this), m_pHost(pHost)
{
    // The dialog starts from the built-in key code, not the one the signature check remembers.
    m_strKeyCode = recsig::DefaultKeyCode().c_str();
    for (int i = 0; i < 16; ++i)
        m_pChannelButtons[i] = &m_channelButtons[i];
    // The slot belongs to the host and can outlive a dialog. A file still open there is closed and
    // the field nulled, because EndSave takes a non-null output file as one it has to finish.
    if (std::FILE** slot = OutputFileSlot(); slot && *slot) {
        std::fclose(*slot);
        *slot = nullptr;
    }
}

CSaveSegmentDlg::~CSaveSegmentDlg()
{
    // Runs while the members still exist, since FinishSave calls back into this object. The
    // callbacks check for a window before they touch a control.
    if (m_writer.m_params.bSaving) {
        m_writer.m_params.bSaving = false;
        m_writer.FinishSave();
    }
    if (m_hMutex)
        ::CloseHandle(m_hMutex);
}

bool CSaveSegmentDlg::IsRemote() { return !m_pHost->IsLocalPlayback(); }

BOOL CSaveSegmentDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The controls are attached before SetControls runs below, because it works on m_progress.
    m_keyCodeEdit.SubclassDlgItem(IDC_SEG_KEY_CODE, this);
    m_progress.SubclassDlgItem(IDC_SEG_PROGRESS, this);
    for (int i = 0; i < 16; ++i)
        m_channelButtons[i].SubclassDlgItem(IDC_SEG_CHANNEL_FIRST + i, this);
    SetTexts();

    const CRecordIndex* index = m_pHost->GetRecordIndex();
    if (index && index->m_pEntries && index->m_nEntryCount > 0) {
        // With 5 entries, entry 4 is the closing block end and entry 3 gives the last minute. A
        // single entry serves as both first and last.
        m_nFirstMinute = MinuteOfTime(index->m_pEntries[0].time);
        // Entry n - 1 is the last block end; the frame before it is the recording's last.
        const int last = index->m_nEntryCount >= 2 ? index->m_nEntryCount - 2 : 0;
        m_nLastMinute = MinuteOfTime(index->m_pEntries[last].time);
        // A block end in first place means there is no frame to take a start time from, so the
        // range starts at 0.
        if (CRecordIndex::IsBlockEnd(index->m_pEntries[0]))
            m_nFirstMinute = 0;
        // A block end just before the final one leaves no last frame to read, so the range shrinks
        // to the first minute. A lone block end thus gives 0 ~ 0.
        if (CRecordIndex::IsBlockEnd(index->m_pEntries[last]))
            m_nLastMinute = m_nFirstMinute;
    }
    m_strTotalTime.Format("%d ~ %d", m_nFirstMinute, m_nLastMinute);
    m_nStartMinute = m_nFirstMinute;
    m_nEndMinute = m_nLastMinute;
    ShowSize(m_nSegmentSize);
    m_strFileName = DefaultFileName(m_pHost->GetDirectory().GetString(), m_pHost->GetFileName().GetString(),
                                    m_pHost->GetExtension().GetString())
                        .c_str();
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    SetControls(IdleMaskWithoutChannels(m_pHost->GetAvailableMask()));
    // SetControls returns early when the mask is unchanged and then shows nothing, so the fields
    // are filled here in any case.
    ShowData();
    return TRUE;
}

void CSaveSegmentDlg::SetTexts()
{
    if (!GetSafeHwnd())
        return;
    SetWindowText(LoadLangString(7239));
    static const struct {
        UINT id, text;
    } labels[] = {
        {IDC_SEG_TOTAL_LABEL, 7240}, {IDC_SEG_CHANNEL_LABEL, 7241},  {IDC_SEG_START_LABEL, 7242},
        {IDC_SEG_START_UNIT, 7244},  {IDC_SEG_END_LABEL, 7243},      {IDC_SEG_END_UNIT, 7244},
        {IDC_SEG_SIZE_LABEL, 7245},  {IDC_SEG_KEY_CODE_LABEL, 7246}, {IDC_SEG_FILE_NAME_LABEL, 7247},
        {IDC_SEG_SAVE_ALL, 7248},
    };
    for (const auto& l : labels)
        SetDlgItemText(l.id, LoadLangString(l.text));
    SetDlgItemText(IDOK, LoadLangString((m_nControls & CTRL_SAVING) ? 9020 : 9014));
    SetDlgItemText(IDCANCEL, LoadLangString(9005));
}

// Copies members to controls, never the other way. Text typed into the key code or file name field
// has to be read into its member first, or this call overwrites it.
void CSaveSegmentDlg::ShowData()
{
    if (!GetSafeHwnd())
        return;
    SetDlgItemText(IDC_SEG_TOTAL_TIME, m_strTotalTime);
    SetDlgItemInt(IDC_SEG_START_MINUTE, UINT(m_nStartMinute), FALSE);
    SetDlgItemInt(IDC_SEG_END_MINUTE, UINT(m_nEndMinute), FALSE);
    SetDlgItemText(IDC_SEG_SIZE, m_strSize);
    SetDlgItemText(IDC_SEG_KEY_CODE, m_strKeyCode);
    SetDlgItemText(IDC_SEG_FILE_NAME, m_strFileName);
    SetDlgItemText(IDC_SEG_STATUS, m_strStatus);
    CheckDlgButton(IDC_SEG_SAVE_ALL, m_bSaveAll ? BST_CHECKED : BST_UNCHECKED);
}

// Remembers one earlier mask, so a save can be undone with SetControls(m_nOldControls). That call
// swaps the two masks, so it must happen once per save: a second one would bring the saving mask
// back. An unchanged mask leaves the remembered one alone.
void CSaveSegmentDlg::SetControls(uint32_t nMask)
{
    if (nMask == m_nControls)
        return;
    m_nOldControls = m_nControls;
    m_nControls = nMask;
    if (!GetSafeHwnd())
        return;
    auto enable = [this](UINT id, bool on) {
        if (HWND h = ::GetDlgItem(m_hWnd, int(id)))
            ::EnableWindow(h, on ? TRUE : FALSE);
    };
    // Bits 0 to 15 of the mask are the channel buttons; bit 3 enables the fourth one.
    for (int i = 0; i < 16; ++i)
        enable(IDC_SEG_CHANNEL_FIRST + i, (nMask >> i) & 1);
    enable(IDC_SEG_START_MINUTE, nMask & CTRL_START_MINUTE);
    enable(IDC_SEG_END_MINUTE, nMask & CTRL_END_MINUTE);
    enable(IDC_SEG_KEY_CODE, nMask & CTRL_KEY_CODE);
    enable(IDC_SEG_FILE_NAME, nMask & CTRL_FILE_NAME);
    enable(IDC_SEG_BROWSE, nMask & CTRL_BROWSE);
    m_progress.SetActive((nMask & CTRL_PROGRESS) ? TRUE : FALSE);
    // Save All needs a remote source as well as its mask bit, matching the test in OnOK.
    enable(IDC_SEG_SAVE_ALL, (nMask & CTRL_SAVE_ALL) && IsRemote());
    const bool saving = nMask & CTRL_SAVING;
    // OK stays enabled during a save because it is the Abort button then.
    enable(IDOK, saving || (nMask & CTRL_BROWSE));
    enable(IDCANCEL, nMask & CTRL_CLOSE);
    SetDlgItemText(IDOK, LoadLangString(saving ? 9020 : 9014));
    SetDlgItemText(IDCANCEL, LoadLangString(9005));
    ShowData();
}

uint32_t CSaveSegmentDlg::IdleMask() const
{
    const uint16_t available = m_pHost->GetAvailableMask();
    return m_wChannels ? IdleMaskWithChannels(available) : IdleMaskWithoutChannels(available);
}

void CSaveSegmentDlg::ShowSize(uint32_t nSize)
{
    SizeUnits units{LoadLangString(9027).GetString(), LoadLangString(9028).GetString(),
                    LoadLangString(9029).GetString(), LoadLangString(9030).GetString()};
    m_strSize = SizeText(nSize, units).c_str();
    if (GetSafeHwnd())
        SetDlgItemText(IDC_SEG_SIZE, m_strSize);
}

// The indexes and the size come from one computation and must stay together, since OnOK passes all
// three to the writer. Without a record index they take the values of a default SegmentChoice.
void CSaveSegmentDlg::ComputeSegmentSize(int nStartMinute, int nEndMinute)
{
    const CRecordIndex* index = m_pHost->GetRecordIndex();
    SegmentChoice c;
    if (index)
        c = ComputeSegment(*index, m_wChannels, nStartMinute, nEndMinute);
    m_nStartIndex = c.nStartIndex;
    m_nEndIndex = c.nEndIndex;
    m_nSegmentSize = c.nSize;
    ShowSize(m_nSegmentSize);
}

// The button's id is not needed, as the whole mask is rebuilt from all 16 buttons: channels 0 and
// 3 checked give 0x0009.
void CSaveSegmentDlg::OnChannel(UINT)
{
    uint16_t channels = 0;
    for (int i = 0; i < 16; ++i)
        if (m_pChannelButtons[i]->GetCheck() == BST_CHECKED)
            channels |= uint16_t(1u << i);
    if (channels == m_wChannels)
        return;
    m_wChannels = channels;
    if (channels) {
        ComputeSegmentSize(m_nStartMinute, m_nEndMinute);
    } else {
        // Size 0 is what makes OnOK refuse to start a segment save, so the old indexes can stay.
        m_nSegmentSize = 0;
        ShowSize(0);
    }
    SetControls(IdleMask());
}

// Reads the field as unsigned, so a minus sign makes it unreadable. The cap comes before the cast
// to int: 4000000000 would turn negative and clamp to the low end, whereas 100000 still counts as
// a large minute.
int CSaveSegmentDlg::ReadMinute(UINT nID, int fallback)
{
    BOOL ok = FALSE;
    const UINT value = GetDlgItemInt(nID, &ok, FALSE);
    // An emptied or unreadable field counts as the lowest minute and is clamped like any other.
    return ok ? int(value > 100000 ? 100000 : value) : fallback;
}

void CSaveSegmentDlg::OnStartMinuteKillFocus()
{
    // The fallback lies one below the range, so an empty field clamps to the first minute. With a
    // range of 0 to 10, empty gives -1 and then 0, and 25 gives 10.
    const int typed = ReadMinute(IDC_SEG_START_MINUTE, m_nFirstMinute - 1);
    if (typed == m_nStartMinute)
        return;
    m_nStartMinute = ClampMinute(typed, m_nFirstMinute, m_nEndMinute);
    // Writes the clamped value back, so the field shows the minute that the size is computed for.
    SetDlgItemInt(IDC_SEG_START_MINUTE, UINT(m_nStartMinute), FALSE);
    ComputeSegmentSize(m_nStartMinute, m_nEndMinute);
}

void CSaveSegmentDlg::OnEndMinuteKillFocus()
{
    const int typed = ReadMinute(IDC_SEG_END_MINUTE, m_nStartMinute - 1);
    if (typed == m_nEndMinute)
        return;
    // The lower bound is the current start minute, as the start handler's upper bound is the
    // current end minute; together they keep start from passing end.
    m_nEndMinute = ClampMinute(typed, m_nStartMinute, m_nLastMinute);
    SetDlgItemInt(IDC_SEG_END_MINUTE, UINT(m_nEndMinute), FALSE);
    ComputeSegmentSize(m_nStartMinute, m_nEndMinute);
}

void CSaveSegmentDlg::OnSaveAll()
{
    m_bSaveAll = IsDlgButtonChecked(IDC_SEG_SAVE_ALL) == BST_CHECKED;
    const CRecordIndex* index = m_pHost->GetRecordIndex();
    if (m_bSaveAll) {
        // m_nSegmentSize is left untouched, so clearing the box can show the segment's size again
        // without a new computation.
        ShowSize(index ? index->m_nFileLength : 0);
        SetControls(kSaveAllMask);
    } else {
        ShowSize(m_nSegmentSize);
        SetControls(IdleMask());
    }
}

void CSaveSegmentDlg::OnBrowse()
{
    GetDlgItemText(IDC_SEG_FILE_NAME, m_strFileName);
    const CString ext = m_pHost->GetExtension();
    const char* filter =
        ext == "qv1" ? "Quarvello Files|*.qv1|All Files|*.*||" : "Quarvello Files|*.qv2|All Files|*.*||";
    // The file dialog is not told to prompt for overwriting; that question comes from AskOverwrite
    // when the output is opened.
    CFileDialog dlg(FALSE, ext, m_strFileName, OFN_HIDEREADONLY, filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    std::string path = dlg.GetPathName().GetString();
    // Only a dot after the last slash belongs to the file name. For extension qv2, C:\rec.d\cam
    // becomes C:\rec.d\cam.qv2, and C:\out\cam.avi is cut after its dot and becomes
    // C:\out\cam.qv2.
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
    // A name without a dot of its own gets one: the output always carries the recording's extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += ".";
    else
        path.resize(dot + 1);
    m_strFileName = (path + ext.GetString()).c_str();
    SetDlgItemText(IDC_SEG_FILE_NAME, m_strFileName);
}

// Checks the source's signature with the typed key code. It needs the open recording file, so OnOK
// calls it for local sources only.
BOOL CSaveSegmentDlg::CheckKeyCode()
{
    m_strStatus = LoadLangString(7252);
    SetDlgItemText(IDC_SEG_STATUS, m_strStatus);
    const CRecordIndex* index = m_pHost->GetRecordIndex();
    std::FILE* file = m_pHost->GetRecordFile();
    if (!index || !file)
        return FALSE;
    CWaitCursor wait;
    return m_writer.m_signer.VerifyFile(*index, file, m_strKeyCode.GetString()) ? TRUE : FALSE;
}

void CSaveSegmentDlg::OnOK()
{
    // Both fields are read before any SetControls call, whose ShowData would put the old member
    // values back over the typed text.
    GetDlgItemText(IDC_SEG_KEY_CODE, m_strKeyCode);
    GetDlgItemText(IDC_SEG_FILE_NAME, m_strFileName);
    m_bSaveAll = IsDlgButtonChecked(IDC_SEG_SAVE_ALL) == BST_CHECKED && IsRemote();
    if (!(m_nControls & CTRL_CLOSE)) {  // a save runs: this is Abort
        EndSave(m_writer);
        return;
    }
    if (m_nSegmentSize == 0 && !m_bSaveAll)
        return;

    // A handle kept from an earlier save is closed before its variable is reused. The new mutex
    // starts unowned and is taken by LockStep.
    if (m_hMutex)
        ::CloseHandle(m_hMutex);
    m_hMutex = ::CreateMutexA(nullptr, FALSE, nullptr);
    const CRecordIndex* index = m_pHost->GetRecordIndex();
    SaveParams& p = m_writer.m_params;
    // Resets everything, including the byte count and saving flag of the previous save, before the
    // new values go in.
    p = SaveParams{};
    p.wChannels = m_wChannels;
    p.nStartIndex = uint32_t(m_nStartIndex);
    p.nEndIndex = uint32_t(m_nEndIndex);
    p.bSaveAll = m_bSaveAll;
    p.nTotal = m_bSaveAll ? (index ? index->m_nFileLength : 0) : m_nSegmentSize;
    p.strKeyCode = m_strKeyCode.GetString();
    p.strFileName = m_strFileName.GetString();

    // The free space of the drive the file goes to; a name without a drive letter is measured where it lands.
    std::string root;
    const std::string& name = p.strFileName;
    // Either D:\out\clip.qv2 or D:clip.qv2 gives the root D:\. Otherwise the full path is cut at
    // the file name, so clip.qv2 with C:\work as current directory is measured at C:\work\.
    if (name.size() >= 2 && name[1] == ':') {
        root = name.substr(0, 2) + "\\";
    } else {
        char full[MAX_PATH];
        char* leaf = nullptr;
        if (::GetFullPathNameA(name.c_str(), sizeof full, full, &leaf) && leaf) {
            *leaf = 0;
            root = full;
        }
    }
    ULARGE_INTEGER freeBytes{};
    // Free space must exceed the expected total; an equal amount is refused, and so is a drive
    // that cannot be measured. The saving mask is not set yet, so nothing has to be restored.
    if (root.empty() || !::GetDiskFreeSpaceExA(root.c_str(), &freeBytes, nullptr, nullptr) ||
        freeBytes.QuadPart <= p.nTotal) {
        AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8048), LoadLangString(9017), MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    SetControls(kSavingMask);
    m_progress.SetPercent(0);
    if (IsRemote()) {
        m_writer.SetSource(index, nullptr);
        // Kept only to be compared in OnDownloadData, which ends the save if the host's index is
        // no longer this one.
        m_pSaveSource = index;
        if (!OpenOutput()) {
            SetControls(m_nOldControls);
            return;
        }
        // Must be set before the call below, since OnDownloadData ignores everything while it is
        // false. The null reply then makes the writer send its first request.
        p.bSaving = true;
        OnDownloadData(nullptr);
        return;
    }
    if (!CheckKeyCode()) {
        AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8040), LoadLangString(9017), MB_OK | MB_ICONEXCLAMATION);
        // Emptied before SetControls, whose ShowData then clears the status on screen too.
        m_strStatus.Empty();
        SetControls(m_nOldControls);
        // Comes after the controls are restored, because a disabled field cannot take the focus.
        GotoDlgCtrl(GetDlgItem(IDC_SEG_KEY_CODE));
        return;
    }
    m_writer.SetSource(index, m_pHost->GetRecordFile());
    if (!OpenOutput()) {
        m_strStatus.Empty();
        SetControls(m_nOldControls);
        return;
    }
    p.bSaving = true;
    // Does not return until the copy is over. An Abort click gets in through PumpOneMessage and
    // enters OnOK again from inside this call.
    m_writer.CopyLocalSegment();
}

// The writer reports a refusal by the operator and a failed open alike, as -1. The question
// callbacks set m_bDeclined during the call, so the error box appears only for a real failure.
bool CSaveSegmentDlg::OpenOutput()
{
    m_bDeclined = false;
    if (m_writer.OpenOutputFile() >= 0)
        return true;
    if (!m_bDeclined)
        AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8038), LoadLangString(9018), MB_OK | MB_ICONSTOP);
    return false;
}

void CSaveSegmentDlg::EndSave(CRecordWriter& writer)
{
    if (IsRemote())
        m_pHost->ClearBusy();
    // The flag drops before FinishSave, so a reply that arrives late is ignored by OnDownloadData.
    const bool open = writer.OutputFile() != nullptr;
    writer.m_params.bSaving = false;
    // Gives a write step on another thread up to a second to finish. If this thread already owns
    // the mutex, the wait succeeds at once.
    if (m_hMutex)
        ::WaitForSingleObject(m_hMutex, 1000);
    if (open)
        writer.FinishSave();
    if (m_hMutex) {
        ::ReleaseMutex(m_hMutex);
        ::CloseHandle(m_hMutex);
        // Null turns later LockStep and UnlockStep calls into no-ops, which matters when the local
        // copy resumes after an Abort.
        m_hMutex = nullptr;
    }
    SetControls(m_nOldControls);
}

void CSaveSegmentDlg::OnCancel()
{
    if (m_nControls & CTRL_CLOSE) {
        if (m_hMutex) {
            ::CloseHandle(m_hMutex);
            m_hMutex = nullptr;
        }
        EndDialog(IDCANCEL);
        return;
    }
    // EndSave comes first because Windows will not delete the file while the writer still has it
    // open. The name is taken from the parameters, as m_strFileName may have moved on to the next
    // default. The dialog itself stays open.
    if (m_writer.m_params.bSaving) {
        EndSave(m_writer);
        // An abandoned save leaves nothing behind; Abort keeps what was written.
        ::DeleteFileA(m_writer.m_params.strFileName.c_str());
    }
}

void CSaveSegmentDlg::OnDestroy()
{
    // Finishes the save while the window still exists. Clearing the flag keeps the destructor from
    // finishing it a second time.
    if (m_writer.m_params.bSaving) {
        m_writer.m_params.bSaving = false;
        m_writer.FinishSave();
    }
    CDialog::OnDestroy();
}

bool CSaveSegmentDlg::SendFrameRequest(uint32_t offset, uint32_t length, uint32_t entry)
{
    uint8_t body[12];
    PutU32(body, offset);
    PutU32(body + 4, length);
    PutU32(body + 8, entry);
    return m_pHost->SendFileDataRequest(body);
}

// Each accepted reply leads the writer to its next SendFrameRequest, whose answer comes back here,
// until the save ends.
void CSaveSegmentDlg::OnDownloadData(const uint8_t* pReply)
{
    if (!m_writer.m_params.bSaving)
        return;  // a late reply after an abort
    // The recorder's index goes (or is replaced) when its connection ends: the save cannot go on without it.
    const CRecordIndex* index = m_pHost->GetRecordIndex();
    // Compares pointers only, so a replaced index is never read.
    if (!index || index != m_pSaveSource) {
        EndSave(m_writer);
        return;
    }
    if (!pReply) {
        m_strStatus = LoadLangString(7250);
        SetDlgItemText(IDC_SEG_STATUS, m_strStatus);
    }
    m_writer.OnRemoteData(*index, pReply);
}

void CSaveSegmentDlg::ShowAlreadyDownloaded()
{
    AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8041), LoadLangString(9015), MB_OK | MB_ICONINFORMATION);
    // Counts as the operator's decision, so OpenOutput adds no error box.
    m_bDeclined = true;
}

SaveAnswer CSaveSegmentDlg::AskContinueDownload()
{
    switch (AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8042), LoadLangString(9019),
                              MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return SaveAnswer::Yes;
    case IDNO:
        return SaveAnswer::No;
    // Also covers a message box that could not be shown. No is not a refusal: it means downloading
    // anew.
    default:
        m_bDeclined = true;
        return SaveAnswer::Cancel;
    }
}

bool CSaveSegmentDlg::AskOverwrite()
{
    const bool yes = AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8039), LoadLangString(9019),
                                       MB_YESNO | MB_ICONQUESTION) == IDYES;
    m_bDeclined = !yes;
    return yes;
}

void CSaveSegmentDlg::SetPercent(int percent)
{
    if (m_progress.GetSafeHwnd())
        m_progress.SetPercent(percent);
}

void CSaveSegmentDlg::SetStatus(SaveStatus status)
{
    const UINT id = status == SaveStatus::Saving ? 7250 : status == SaveStatus::Aborted ? 7249 : 7251;
    m_strStatus = LoadLangString(id);
    // The file just written now takes up its name, so the next free one is looked up: if cam.qv2
    // exists, the field moves on to cam(1).qv2.
    if (status == SaveStatus::Completed)
        m_strFileName = DefaultFileName(m_pHost->GetDirectory().GetString(), m_pHost->GetFileName().GetString(),
                                        m_pHost->GetExtension().GetString())
                            .c_str();
    if (GetSafeHwnd()) {
        SetDlgItemText(IDC_SEG_STATUS, m_strStatus);
        SetDlgItemText(IDC_SEG_FILE_NAME, m_strFileName);
    }
}

void CSaveSegmentDlg::PumpOneMessage()
{
    MSG msg;
    // Peeks without removing, because AfxPumpMessage would block on an empty queue and stall the
    // copy.
    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage();
}

void CSaveSegmentDlg::LockStep()
{
    if (m_hMutex)
        ::WaitForSingleObject(m_hMutex, 1000);
}

void CSaveSegmentDlg::UnlockStep()
{
    if (m_hMutex)
        ::ReleaseMutex(m_hMutex);
}

// Null without a host, which is why the constructor tests the slot before reading through it.
std::FILE** CSaveSegmentDlg::OutputFileSlot() { return m_pHost ? m_pHost->GetOutputFileSlot() : nullptr; }
