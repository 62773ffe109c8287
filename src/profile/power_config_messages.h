// Field names and expectations of the profile descriptor, as its errors
// name them.
#pragma once

#include <string_view>

namespace quillon::power_config_messages {

inline constexpr std::string_view kFeaturesField = "features";
inline constexpr std::string_view kEntryField = "entry";
inline constexpr std::string_view kStrictField = "strict";
inline constexpr std::string_view kPedestalField = "pedestal";

inline constexpr std::string_view kPowerConfig = "struct PowerConfig";
inline constexpr std::string_view kPowerConfigArray = "struct PowerConfig with 2 elements";
inline constexpr std::string_view kFeatures = "struct Features";
inline constexpr std::string_view kFeaturesArray = "struct Features with 2 elements";

}  // namespace quillon::power_config_messages
