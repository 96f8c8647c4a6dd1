// The configuration store as the Windows tests see it: where its file lives, and its record lists filled from
// records or read back as records.
#pragma once
#include "config/ConfigurationSheet.h"

#include <windows.h>

#include <string>
#include <vector>

namespace sheet_test {

inline std::string ConfigPath()
{
    char dir[256] = {};
    GetWindowsDirectoryA(dir, sizeof dir);
    return std::string(dir) + "\\Ovrin2.cfg";
}

inline void AddRecords(CConfigurationSheet& sheet, const std::vector<SiteRecord>& sites,
                       const std::vector<GroupRecord>& groups)
{
    for (const SiteRecord& s : sites)
        sheet.m_siteList.AddTail(new CSiteRecord(s));
    for (const GroupRecord& g : groups)
        sheet.m_groupList.AddTail(new CGroupRecord(g));
}

inline std::vector<SiteRecord> Sites(CConfigurationSheet& sheet)
{
    std::vector<SiteRecord> v;
    for (POSITION pos = sheet.m_siteList.GetHeadPosition(); pos;)
        v.push_back(*static_cast<CSiteRecord*>(sheet.m_siteList.GetNext(pos)));
    return v;
}

inline std::vector<GroupRecord> Groups(CConfigurationSheet& sheet)
{
    std::vector<GroupRecord> v;
    for (POSITION pos = sheet.m_groupList.GetHeadPosition(); pos;)
        v.push_back(*static_cast<CGroupRecord*>(sheet.m_groupList.GetNext(pos)));
    return v;
}

}  // namespace sheet_test
