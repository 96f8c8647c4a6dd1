// Resource ids of the print-contents dialog; shared by its resource script and its code.
#pragma once

#define IDD_PRINT_CONTENTS 4400
#define IDC_PRINT_TITLE 4401
#define IDC_PRINT_SUBJECT 4402
#define IDC_PRINT_MEMO 4403
#define IDC_PRINT_SELECTED_CHANNEL 4404
#define IDC_PRINT_CURRENT_CHANNELS 4405
#define IDC_PRINT_ENLARGE 4406
#define IDC_PRINT_PREVIEW 4407
#define IDC_PRINT_TITLE_LABEL 4408
#define IDC_PRINT_SUBJECT_LABEL 4409
#define IDC_PRINT_MEMO_LABEL 4410
