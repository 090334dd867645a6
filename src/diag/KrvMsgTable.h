// The product's message table: the message definitions and severities handed to the
// logging library, its log configuration, and the conversion table that maps a message
// number ("KRV7001" -> 7001) to its row and parameter descriptor.
#pragma once

#include "psa/psa.h"

enum : int {
    KRV_MESSAGE_COUNT = 107,    // rows of krvMessageTable
    KRV_CONVERSION_SLOTS = 113, // slots of krvMsgConversionTable (107 filled, the rest zero)
    KRV_SEVERITY_COUNT = 6,     // rows of krvSeverityTable
};

// Row numbers of the message table under their symbolic names. The catalog message
// number of a row is its row number + 1 (catalog set 1).
enum KrvMessageRow : int {
    PSA_0_KRV_NO_TEMPLATE_MSG = 0,
    PSA_1_KRV_MISSING_INFO_MSG = 1,
    PSA_2_KRV_BAD_TEMPLATE_MSG = 2,
    PSA_3_KRV_NO_POST_DATA_MSG = 3,
    PSA_4_KRV_AUTHENTICATION_ERROR_MSG = 4,
    PSA_5_KRV_CONTROL_ACCESS_MSG = 5,
    PSA_6_KRV_SYSTEM_ACCESS_MSG = 6,
    PSA_7_KRV_USER_ACCESS_MSG = 7,
    PSA_8_KRV_SYSTEM_UPDATE_MSG = 8,
    PSA_9_KRV_USER_UPDATE_MSG = 9,
    PSA_10_KRV_NO_USER_LIST_MSG = 10,
    PSA_11_KRV_CCSID_CONVERT_MSG = 11,
    PSA_12_KRV_SYSTEM_CONFIGD_ACCESS_MSG = 12,
    PSA_13_KRV_TERM_CONFIGD_ACCESS_MSG = 13,
    PSA_14_KRV_TERM_CONFIGD_UPDATE_MSG = 14,
    PSA_15_KRV_NO_TERMINAL_LIST_MSG = 15,
    PSA_16_KRV_BOOTPTAB_ACCESS_MSG = 16,
    PSA_17_KRV_USER_NO_AUTH = 17,
    PSA_18_KRV_CONTROL_CONFIGD_PARSE_MSG = 18,
    PSA_19_KRV_USER_NOT_ADMIN_MSG = 19,
    PSA_20_KRV_ZOVRAMLIT_NOT_VALID_MSG = 20,
    PSA_21_KRV_HOSTS_ACCESS_MSG = 21,
    PSA_22_KRV_USER_NO_VERIFY = 22,
    PSA_23_KRV_STARTUP_ACCESS_MSG = 23,
    PSA_24_KRV_SYSTEM_STARTUP_ACCESS_MSG = 24,
    PSA_25_KRV_STARTUP_UPDATE_MSG = 25,
    PSA_26_KRV_CONFIGD_PASSWORD_MSG = 26,
    PSA_27_KRV_SHIPPED_ACCESS_MSG = 27,
    PSA_28_RESERVED1 = 28,
    PSA_29_RESERVED2 = 29,
    PSA_30_KRV_NLV_NOTFOUND_MSG = 30,
    PSA_31_KRV_SECURITY_OBJECT_MSG = 31,
    PSA_32_KRV_BAD_USERID_MSG = 32,
    PSA_33_KRV_BAD_TERMINAL_MSG = 33,
    PSA_34_KRV_GROUP_ACCESS_MSG = 34,
    PSA_35_KRV_GROUP_UPDATE_MSG = 35,
    PSA_36_KRV_GROUP_CONFIGD_ACCESS_MSG = 36,
    PSA_37_KRV_BAD_GROUP_MSG = 37,
    PSA_38_KRV_NO_GROUP_LIST_MSG = 38,
    PSA_39_KRV_GROUP_NO_VERIFY = 39,
    PSA_40_KRV_LOCALE_MISSING = 40,
    PSA_41_KRV_NO_FILE_LIST_MSG = 41,
    PSA_42_KRV_MIGRATE_ERROR_MSG = 42,
    PSA_43_KRV_NO_USER_MIG_LIST_MSG = 43,
    PSA_44_KRV_LOCALE_ACCESS_MSG = 44,
    PSA_45_KRV_LOCALE_UPDATE_MSG = 45,
    PSA_46_KRV_DLT_FILE_ERROR_MSG = 46,
    PSA_47_KRV_MIGRATE_FAIL_MSG = 47,
    PSA_48_KRV_MIGRATE_SUCCESS_MSG = 48,
    PSA_49_KRV_LOCALE_MAPPING_MSG = 49,
    PSA_50_KRV_CONV_SUB_FILE_MSG = 50,
    PSA_51_KRV_CONV_SUB_HTML_MSG = 51,
    PSA_52_KRV_SYSTEM_NLV_NOTFOUND_MSG = 52,
    PSA_53_KRV_NO_GROUPS_MSG = 53,
    PSA_54_KRV_UNEXPECTED_ERROR_MSG = 54,
    PSA_55_KRV_VEZOR_TITLE_TEXTMSG = 55,
    PSA_56_KRV_KR5250_TITLE_TEXTMSG = 56,
    PSA_57_KRV_KR3270_TITLE_TEXTMSG = 57,
    PSA_58_KRV_RUN_TITLE_TEXTMSG = 58,
    PSA_59_KRV_MENUITEM_TITLE_TEXTMSG = 59,
    PSA_60_KRV_SET_TITLE_TEXTMSG = 60,
    PSA_61_KRV_KRB_TITLE_TEXTMSG = 61,
    PSA_62_KRV_ROZ_TITLE_TEXTMSG = 62,
    PSA_63_KRV_INET_TITLE_TEXTMSG = 63,
    PSA_64_KRV_JVMAV_TITLE_TEXTMSG = 64,
    PSA_65_KRV_VEZOR_SYSTEM_TEXTMSG = 65,
    PSA_66_KRV_VEZOR_USER_TEXTMSG = 66,
    PSA_67_KRV_KR5250_SYSTEM_TEXTMSG = 67,
    PSA_68_KRV_KR5250_USER_TEXTMSG = 68,
    PSA_69_KRV_KR3270_SYSTEM_TEXTMSG = 69,
    PSA_70_KRV_KR3270_USER_TEXTMSG = 70,
    PSA_71_KRV_RUN_SYSTEM_TEXTMSG = 71,
    PSA_72_KRV_RUN_USER_TEXTMSG = 72,
    PSA_73_KRV_MENUITEM_SYSTEM_TEXTMSG = 73,
    PSA_74_KRV_MENUITEM_USER_TEXTMSG = 74,
    PSA_75_KRV_SET_SYSTEM_TEXTMSG = 75,
    PSA_76_KRV_SET_USER_TEXTMSG = 76,
    PSA_77_KRV_KRB_SYSTEM_TEXTMSG = 77,
    PSA_78_KRV_KRB_USER_TEXTMSG = 78,
    PSA_79_KRV_ROZ_SYSTEM_TEXTMSG = 79,
    PSA_80_KRV_ROZ_USER_TEXTMSG = 80,
    PSA_81_KRV_INET_SYSTEM_TEXTMSG = 81,
    PSA_82_KRV_INET_USER_TEXTMSG = 82,
    PSA_83_KRV_JVMAV_SYSTEM_TEXTMSG = 83,
    PSA_84_KRV_JVMAV_USER_TEXTMSG = 84,
    PSA_85_KRV_LANG_TITLE_TEXTMSG = 85,
    PSA_86_KRV_LANG_SYSTEM_TEXTMSG = 86,
    PSA_87_KRV_LANG_USER_TEXTMSG = 87,
    PSA_88_KRV_LANG_GROUP_TEXTMSG = 88,
    PSA_89_KRV_VEZOR_GROUP_TEXTMSG = 89,
    PSA_90_KRV_KR5250_GROUP_TEXTMSG = 90,
    PSA_91_KRV_KR3270_GROUP_TEXTMSG = 91,
    PSA_92_KRV_RUN_GROUP_TEXTMSG = 92,
    PSA_93_KRV_MENUITEM_GROUP_TEXTMSG = 93,
    PSA_94_KRV_SET_GROUP_TEXTMSG = 94,
    PSA_95_KRV_KRB_GROUP_TEXTMSG = 95,
    PSA_96_KRV_ROZ_GROUP_TEXTMSG = 96,
    PSA_97_KRV_INET_GROUP_TEXTMSG = 97,
    PSA_98_KRV_JVMAV_GROUP_TEXTMSG = 98,
    PSA_99_KRV_INT_PROG_ERR = 99,
    PSA_103_KRV_UNKNOWN_MSG = 100,
    PSA_101_KRV_PREFS_CHANGED_MSG = 101,
    PSA_102_KRV_FOREIGN_ORIGIN_MSG = 102,
    PSA_103_KRV_BAD_VALUE_MSG = 103,
    PSA_104_KRV_LEVEL_NOT_SAVED_MSG = 104,
    PSA_105_KRV_PREFS_SAVED_MSG = 105,
    PSA_106_KRV_SAVED_TEXTMSG = 106,
};

// One slot of the conversion table. Unused slots are all zero (number 0, null descriptor).
struct KrvMsgConversion {
    int msgNumber;          // digits of the id: 7001 for "KRV7001"
    int msgIndex;           // row in krvMessageTable (equal to the slot number)
    int parmCount;          // groups in the descriptor, 0..4
    const char* descriptor; // groups "number name type length", e.g. " 1 File_name *CHAR 0255 "
};

// Definitions for psaLogInitialize: options 0x80000000 (the severity's defaults), catalog
// set 1, catalog number row + 1, empty prefix, and the default text
// "Retrieval failed for the message: <symbolic name>: {1,<number>} <text>\n".
extern const psaMsgDef krvMessageTable[KRV_MESSAGE_COUNT];
// Conversion table, in the order of the message table.
extern const KrvMsgConversion krvMsgConversionTable[KRV_CONVERSION_SLOTS];
// Severities 6 (page texts, disabled), 1, 2, 4, 3 and 8 with their log level indexes.
extern const psaSeverity krvSeverityTable[KRV_SEVERITY_COUNT];
// Catalog "krvmsg.cat", system log with the process id under "krvgr", no user log.
extern const psaLogConfig krvLogConfig;
