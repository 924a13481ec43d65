// Makes a network the application session's model.
#include "model/piriform.h"
#include "shell/run/hooks.h"

namespace model {

void RegisterPiriformModel(Network& network) {
    network.session = &shell::AppSession();
    shell::RegisterModel(network);
}

}  // namespace model
