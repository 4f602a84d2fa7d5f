#pragma once
// The texts the editor shows, and the message codes that stay inside it.
#include <cstdint>
#include <string>

#include "platform/core/type_codes.h"

namespace editor {

using platform::FourCC;

// ---- Alerts -------------------------------------------------------------------------------
inline constexpr const char* STR_ALERT_TITLE = "Add menu alert";
inline constexpr const char* LaunchKO =
    "WARN ! I can't launch Cogitron.\n(Note : For the first utilisation, double click\non Cogitron)";
inline constexpr const char* STR_ACCESS_DENIED = "ACCES DENIED";
inline constexpr const char* STR_ALREADY_RUNNING =
    "Scribio is already running.\nUse the editor that is open already.";

// ---- Login window -------------------------------------------------------------------------
inline constexpr const char* STR_LOGIN_TITLE = "toto";
inline constexpr const char* STR_ADD_MENU = "Login";
inline constexpr const char* STR_ADD_ITEM = "Close";
inline constexpr const char* STR_TEST_PATTERN_FALSE =
    "No logging file detected !\nYou have to use Clavito before\n\nLaunch Clavito ?";
inline constexpr const char* CantLaunch =
    "WARN ! I can't launch Clavito.\nVerify that Clavito is on your disk.\n";
inline constexpr const char* STR_WRONG_WORD = "Please type a correct word";
inline constexpr const char* STR_FORBIDDEN = "Forbiden !!";
inline constexpr const char* STR_INVALID_REPLY = "[ERROR] Invalid reply from the server";
inline constexpr const char* STR_INSTRUCTION = "  TYPE ONE OF THESE WORDS\n     AND EXECUTE 'Login'";
inline constexpr const char* STR_NO_ANSWER =
    "Cogitron did not answer within 30 seconds.\nPlease try again.";
inline constexpr const char* STR_LOCKED_OUT =
    "Too many refused logins in a row.\nPlease wait 30 seconds before you try again.";
// Our own text: the count of refused logins cannot be kept in `path` (each start waits).
inline std::string UnkeptTriesText(const std::string& path) {
  return "The count of refused logins cannot be kept in\n" + path +
         "\nRemove it, then start Scribio again.\nUntil then every start waits 30 seconds.";
}
// Our own text: the server did not acknowledge the request in time (it may be stopped).
inline constexpr const char* STR_NOT_ANSWERING =
    "Cogitron does not answer.\nPlease try again in a moment.";
inline constexpr const char* STR_SERVER_LEFT =
    "Cogitron stopped before it answered.\nPlease try again.";

// Our own line: the login window of an editor that locked again.
inline constexpr const char* STR_LOCKED_NOTICE =
    "Locked \u2014 type one of the words to open your documents again.";

// ---- Document windows ---------------------------------------------------------------------
inline constexpr const char* STR_UNTITLED = "Untitled ";
inline constexpr const char* STR_UNTITLED_NUMBER = "Untitled %ld";

// ---- Codes inside the editor --------------------------------------------------------------
inline constexpr uint32_t MSG_SERVER_LAUNCHED = FourCC("kLNC");   // the server's launch outcome
inline constexpr uint32_t MSG_TRAINER_LAUNCHED = FourCC("kLCL");  // the trainer's launch outcome
inline constexpr uint32_t MSG_THINK_SENT = FourCC("kACK");        // the 'thin' send's outcome
inline constexpr uint32_t MSG_SERVER_RELAUNCHED = FourCC("kRLN"); // a retry's launch outcome
inline constexpr uint32_t MSG_LOGIN_TIMEOUT = FourCC("kTMO");     // int32 "attempt"
inline constexpr uint32_t MSG_SERVER_OWNER = FourCC("kSRV");      // the server's name changed
inline constexpr uint32_t MSG_LOCK_OUT = FourCC("kLCK");          // too many refusals in a row
inline constexpr uint32_t MSG_LOCK_OVER = FourCC("kLCO");         // int32 "lock": it has ended
inline constexpr uint32_t MSG_LOGIN_GRANTED = FourCC("kGRT");     // bool "relearn": open a document
inline constexpr uint32_t MSG_LOCK_NOW = FourCC("kLKN");          // lock the editor again
inline constexpr uint32_t MSG_RECOVERY_DUE = FourCC("kRCD");      // write the recovery file now
inline constexpr uint32_t MSG_TEXT_CHANGED = FourCC("kTCH");      // the document's text changed
inline constexpr uint32_t MSG_END_SIGNAL = FourCC("kSIG");        // int32 "signal": SIGTERM, SIGHUP
inline constexpr uint32_t MSG_LOG_LINE = FourCC("kLOG");          // string "line": for the log

// ---- Menus and the window registry --------------------------------------------------------
inline constexpr uint32_t MENU_NEW = FourCC("MFnw");
inline constexpr uint32_t MENU_OPEN = FourCC("MFop");
inline constexpr uint32_t MENU_CLOSE = FourCC("MFcl");
inline constexpr uint32_t MENU_SAVE = FourCC("MFsv");
inline constexpr uint32_t MENU_SAVE_AS = FourCC("MFsa");
inline constexpr uint32_t MENU_PAGE_SETUP = FourCC("MFps");
inline constexpr uint32_t MENU_PRINT = FourCC("MFpr");
inline constexpr uint32_t MENU_QUIT = FourCC("MFqu");
inline constexpr uint32_t MENU_LOCK = FourCC("MFlk");
inline constexpr uint32_t WINDOW_ADD = FourCC("WRad");
inline constexpr uint32_t WINDOW_ADDED = FourCC("WRdd");
inline constexpr uint32_t WINDOW_SUBTRACT = FourCC("WRsb");

}  // namespace editor
