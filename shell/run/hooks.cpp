#include "shell/run/hooks.h"

#include "shell/run/session.h"

namespace shell {

void RegisterModel(ModelHooks& model) { AppSession().model = &model; }

ModelHooks& Model() {
    static ModelHooks none;  // does nothing; holds no state
    ModelHooks* model = AppSession().model;
    return model ? *model : none;
}

}  // namespace shell
