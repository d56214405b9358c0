#pragma once
// The FTP route of the Send command: log on, change to the folder when one is given, upload the
// file, as one long operation with the route's statuses and messages.

#include <string>

#include "process/LProcess.h"

namespace sonetto {

struct LFtpSendFile {
    std::string server; // "host", "host:port" or "[v6]:port"
    std::string user;
    std::string password;
    std::string directory;
    std::string path; // the local file
    std::string caFile;
};

LProcessResult Process(LProgressDialog& dialog, LFtpSendFile& send);

} // namespace sonetto
