// Resource ids of the channel configuration dialog; shared by its resource script and its code.
#pragma once

#define IDD_CHANNEL_CONFIG 4800
#define IDC_CONFIG_TITLE 4801
#define IDC_CONFIG_LEVEL 4802
#define IDC_CONFIG_RATE 4803
#define IDC_CONFIG_RESET 4804
#define IDC_CONFIG_CHANNEL_LABEL 4805
#define IDC_CONFIG_LEVEL_LABEL 4806
#define IDC_CONFIG_RATE_LABEL 4807
