// Resource ids of the File Information dialog; shared by its resource script and its code.
#pragma once

#define IDD_FILE_TREE 4300
#define IDC_FILE_TREE 4301
#define IDC_FILE_TREE_UPDATE 4302
