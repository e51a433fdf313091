#pragma once

#include "context/application_context.hpp"

// The context as start-up builds it, with an empty page-asset table.
inline const host::ApplicationContext& built_context() {
    static const host::ApplicationContext context =
        brelloc::build_application_context(host::AssetTable({}, {}));
    return context;
}
