#pragma once
// The three fills of the application's filled buttons.
namespace kv {

enum class ButtonTone { primary, success, danger };

} // namespace kv
