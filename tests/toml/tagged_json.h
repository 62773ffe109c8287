// toml-test's tagged JSON: the value tree of a document, every scalar as
// {"type": ..., "value": ...}. Used by the decoder tool and the corpus test.
#pragma once

#include <string>

#include "toml/document.h"

namespace quillon::test_support {

std::string to_tagged_json(const toml::Document& doc);

}  // namespace quillon::test_support
