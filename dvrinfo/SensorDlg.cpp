/*
 * Joins the window-free sensor logic of CSensorMonitor to a list control, a log file and other
 * programs. A site's new bits enter through OnSensorEvent; the base class adds the rows and fills
 * the shared ring, then the dialog repeats the changes in the list control and posts the ring
 * slots. The rows in the base class are the master copy that export and log saving read, and the
 * control must stay in step with them row by row. The log is loaded and the ring attached when the
 * window is created, and both are undone in OnDestroy.
 */
#include "dvrinfo/SensorDlg.h"

#include <cstdio>
#include <cstring>

#include "config/LangString.h"
#include "dvrinfo/SensorFiles.h"

namespace {

// Widths and title ids are matched by index, in the order in which AppendListRow fills the
// columns.
const int kColumnWidths[4] = {150, 80, 224, 85};
const unsigned kColumnTitles[4] = {7259, 7260, 7261, 7262};

}  // namespace

BEGIN_MESSAGE_MAP(CSensorDlg, CDialog)
    ON_BN_CLICKED(IDC_SENSOR_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_SENSOR_SAVE, OnSave)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSensorDlg::CSensorDlg(CWnd* pParent, ISensorHost* pHost) : CDialog(IDD_SENSOR, pParent), m_pHost(pHost)
{
    m_bCollecting = TRUE;
    m_wPendingAlarmMask = 0;
    m_bBeep = FALSE;
}

CSensorDlg::~CSensorDlg()
{
    // Deleted with its window still there: destroy it here, where our own WM_DESTROY handler still runs and
    // writes the log.
    if (::IsWindow(GetSafeHwnd()))
        DestroyWindow();
}

void CSensorDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SENSOR_LIST, m_list);
    DDX_Check(pDX, IDC_SENSOR_BEEP, m_bBeep);
}

BOOL CSensorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The columns start without titles; SetTexts, which has to follow, sends them to columns that
    // already exist. Windows keeps column 0 left-aligned despite the centre format.
    for (int i = 0; i < 4; ++i)
        m_list.InsertColumn(i, "", LVCFMT_CENTER, kColumnWidths[i]);
    SetTexts();
    LoadLog();
    OpenSharedMemory();
    return TRUE;
}

void CSensorDlg::SetTexts()
{
    if (!::IsWindow(GetSafeHwnd()))
        return;
    SetWindowText(LoadLangString(6016));
    for (int i = 0; i < 4; ++i) {
        CString title = LoadLangString(kColumnTitles[i]);
        LVCOLUMNA column = {};
        // With only the text marked as valid, a change of language leaves widths and alignment
        // alone.
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<LPSTR>(title.GetString());
        m_list.SendMessage(LVM_SETCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    SetDlgItemText(IDC_SENSOR_BEEP, LoadLangString(7253));
    SetDlgItemText(IDC_SENSOR_CLEAR, LoadLangString(9021));
    SetDlgItemText(IDC_SENSOR_SAVE, LoadLangString(9014));
    SetDlgItemText(IDOK, LoadLangString(9005));
}

// bSelect is TRUE for a live event, which is selected and scrolled into view, and FALSE while the
// log is loaded, where LoadLog scrolls once at the end.
void CSensorDlg::AppendListRow(const SensorRow& row, BOOL bSelect)
{
    const int n = m_list.GetItemCount();
    const int item = m_list.InsertItem(n, row.localTime.c_str());
    if (item < 0)
        return;
    m_list.SetItemText(item, 1, row.siteTime.c_str());
    m_list.SetItemText(item, 2, row.siteName.c_str());
    m_list.SetItemText(item, 3, row.sensor.c_str());
    if (bSelect) {
        m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(item, FALSE);
    }
}

void CSensorDlg::OnSensorEvent(const SiteEntry* pSite, const FrameHeader* pHeader)
{
    if (!pSite || !pHeader)
        return;
    // A site without a site record has no name: its field is published as zeros.
    char name[SENSOR_SITE_NAME_BYTES] = {};
    if (pSite->pSite)
        std::memcpy(name, pSite->pSite->name, SENSOR_SITE_NAME_BYTES);
    const CTime now = CTime::GetCurrentTime();
    const SensorClock clock{now.GetYear(), now.GetMonth(),  now.GetDay(),
                            now.GetHour(), now.GetMinute(), now.GetSecond()};
    const std::vector<SensorActivation> acts = OnSensorBits(pSite->lastSensorBits, pHeader->sensorBits, pHeader->hour,
                                                            pHeader->minute, pHeader->second, name, clock);
    const BOOL hasList = ::IsWindow(m_list.GetSafeHwnd());
    // The rows are already in m_rows in their final places, so the new ones are its last
    // acts.size() entries. With a full list of 1000 and two activations this starts at 998: each
    // pass removes the control's top row and appends m_rows[998], then m_rows[999].
    size_t row = m_rows.Count() - acts.size();
    // All records of this frame are in the ring before the first slot is posted. A frame yields at
    // most 16 and the ring has 16 slots, so none of them overwrites another.
    for (const SensorActivation& a : acts) {
        if (hasList) {
            if (a.evictedFirstRow)
                m_list.DeleteItem(0);
            AppendListRow(m_rows[row], TRUE);
        }
        ++row;
        if (a.slot >= 0)
            PostSensorEvent(a.slot);
    }
}

void CSensorDlg::OnOK()
{
    // Closing counts as having seen the alarm: the mask starts again from zero and new events add
    // to it. CDialog::OnOK then reads the Beep box and hides the modeless window without
    // destroying it, so events still reach the list.
    m_bCollecting = TRUE;
    m_wPendingAlarmMask = 0;
    if (m_pHost)
        m_pHost->SensorDialogClosed();
    CDialog::OnOK();
}

void CSensorDlg::OnClear()
{
    const CString text = LoadLangString(8050), caption = LoadLangString(9019);
    if (AfxShowMessageBox(GetSafeHwnd(), text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Rows and control are emptied together to stay in step. Sensor.log keeps its old rows until
    // SaveLog runs.
    m_rows.Clear();
    m_list.DeleteAllItems();
}

void CSensorDlg::OnSave()
{
    const CString section = LoadLangString(130);
    CWinApp* app = AfxGetApp();
    const CString dir = app ? app->GetProfileString(section, "Download", "C:\\") : CString("C:\\");
    const CString login = m_pHost ? m_pHost->LoginName() : CString();
    const std::string def = DefaultSensorExportPath(dir.GetString(), login.GetString());
    CFileDialog dlg(FALSE, "log", def.c_str(), OFN_HIDEREADONLY, "Quarvello Sensor Log Files|*.log|All Files|*.*||",
                    this);
    if (dlg.DoModal() != IDOK)
        return;
    ExportTo(dlg.GetPathName());
}

BOOL CSensorDlg::ExportTo(const CString& chosenPath)
{
    const std::string path = SensorExportFilePath(chosenPath.GetString());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8044), LoadLangString(9018), MB_ICONERROR);
        return FALSE;
    }
    // The directory is remembered only once a file in it could be opened. It keeps its trailing
    // backslash, which DefaultSensorExportPath relies on.
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(LoadLangString(130), "Download", SensorExportDirectory(path).c_str());
    const std::string text = FormatSensorExport(m_rows.Rows());
    // A full disk may show only when fclose flushes the buffer, so both results count. The close
    // is tested first so that it also runs after a short write.
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // A file that could not be written whole is no export: say so rather than leave it looking done.
    if (std::fclose(f) != 0 || !wrote) {
        AfxShowMessageBox(GetSafeHwnd(), LoadLangString(8044), LoadLangString(9018), MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

void CSensorDlg::LoadLog()
{
    CWaitCursor wait;
    SensorLogContents contents;
    const std::string path = SensorLogPath();
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // Without a log file the list and the Beep option stay as they are.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // A damaged file gives an empty list and leaves the Beep option alone.
    const bool loaded = LoadSensorLogFile(path, contents);
    m_rows.Clear();
    m_list.DeleteAllItems();
    if (!loaded)
        return;
    m_bBeep = contents.beep != 0;
    // Assign may drop the oldest rows, so the control is filled from m_rows and not from the
    // file's contents.
    m_rows.Assign(std::move(contents.rows));
    m_list.SetRedraw(FALSE);
    for (const SensorRow& row : m_rows.Rows())
        AppendListRow(row, FALSE);
    m_list.SetRedraw(TRUE);
    if (m_list.GetItemCount() > 0)
        m_list.EnsureVisible(m_list.GetItemCount() - 1, FALSE);
    CheckDlgButton(IDC_SENSOR_BEEP, m_bBeep ? BST_CHECKED : BST_UNCHECKED);
}

void CSensorDlg::SaveLog()
{
    CWaitCursor wait;
    // When the file cannot be written at the end of the run the list is lost; there is nobody to tell.
    SaveSensorLogFile(SensorLogPath(), m_bBeep ? 1u : 0u, m_rows.Rows());
    m_rows.Clear();
    m_list.DeleteAllItems();
}

void CSensorDlg::OpenSharedMemory()
{
    m_memory.Open();
    // Attaching restarts the ring at slot 0. With a null view, events are still listed but Publish
    // returns -1 and nothing is posted.
    m_ring.Attach(m_memory.View());
}

void CSensorDlg::OnDestroy()
{
    // The list control still exists during WM_DESTROY, and SaveLog empties it. The ring is
    // detached before the memory closes, so it never holds a pointer into a released mapping.
    SaveLog();
    m_ring.Attach(nullptr);
    m_memory.Close();
    CDialog::OnDestroy();
}
