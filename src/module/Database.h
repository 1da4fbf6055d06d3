#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/Connection.h"

namespace module {

// The module's single connection (database name "Data_Base"). Normally it is
// attached to the host's open connection, so every statement runs in the
// host's session and transaction; used before any attach, it opens a
// connection of its own from its parameter list and runs AfterConnect.
class TDatabase {
  public:
    std::string DatabaseName = "Data_Base";
    std::vector<std::string> Params;  // "KEY=VALUE" lines
    std::function<void(TDatabase&)> AfterConnect;

    void Attach(hostdb::Connection* handle);
    void Detach();
    void Close();  // drops an own connection and forgets an attached one
    bool Connected() const { return attached_ || own_; }
    bool Attached() const { return attached_ != nullptr; }

    // The connection every query of the module runs on.
    hostdb::Connection& Connection();

  private:
    hostdb::Connection* attached_ = nullptr;
    std::unique_ptr<hostdb::Connection> own_;
};

// Deployment settings the module reads from the environment or from the
// settings file (KALVO_SETTINGS, else ~/.config/kalvo/apuracao.ini).
std::string DeploymentSetting(const std::string& envName, const std::string& fileKey);

}  // namespace module
