/*
 * Enters the game's classes into the engine's type registry, each under a string equal to its
 * class name without the namespace. Two classes of the same name in different namespaces would
 * therefore ask for the same string. The calls are grouped by subject, and none uses the result of
 * another. A new class needs its header included above and its own Add call here.
 */
#include "game/register_types.h"

#include "engine/core/reflection.h"
#include "game/auction/close_auction.h"
#include "game/auction/lot_view.h"
#include "game/auction/mg_auction.h"
#include "game/auction/sell_object.h"
#include "game/auction/swipe_objects.h"
#include "game/audio/audio_play.h"
#include "game/core/buttons_action.h"
#include "game/core/game_logic.h"
#include "game/core/level_loader.h"
#include "game/core/settings_button.h"
#include "game/player/add_transparent.h"
#include "game/player/camera_controller.h"
#include "game/player/camera_fallow.h"
#include "game/player/character_controll.h"
#include "game/player/player_controller.h"
#include "game/player/transparent_walls.h"
#include "game/props/color_animate.h"
#include "game/props/demo_size_changer.h"
#include "game/props/door_logic.h"
#include "game/props/hide_on_start.h"
#include "game/props/set_physics_layers_matrix.h"
#include "game/props/toggle_faces.h"
#include "game/props/ui_in_model.h"
#include "game/residents/dog_mark.h"
#include "game/residents/npc_controller.h"
#include "game/residents/npc_dog.h"
#include "game/residents/player_check_bot.h"
#include "game/residents/resident_marks.h"
#include "game/residents/resident_sight.h"
#include "game/residents/state_detection.h"
#include "game/services/dont_destroy_on_load.h"
#include "game/services/game_input.h"
#include "game/services/level_length_timer.h"
#include "game/services/my_ads.h"
#include "game/services/my_analytics.h"
#include "game/services/my_applovin.h"
#include "game/services/my_apps_flyer.h"
#include "game/services/my_build_settings.h"
#include "game/services/my_facebook_analytics.h"
#include "game/services/my_flurry.h"
#include "game/services/my_game_analytics.h"
#include "game/services/my_iron_source.h"
#include "game/services/my_player_settings.h"
#include "game/services/my_project_quality.h"
#include "game/services/my_quality_settings.h"
#include "game/services/my_super_sonic.h"
#include "game/services/my_tenjin.h"
#include "game/theft/check_won.h"
#include "game/theft/hidden_object_add.h"
#include "game/theft/interaction_objects.h"
#include "game/theft/object_logic.h"
#include "game/theft/target_object.h"

void RegisterGameTypes(engine::TypeRegistry& types) {
  // Launch.
  types.Add<game::core::LevelLoader>("LevelLoader");
  // Level flow.
  types.Add<game::core::GameLogic>("GameLogic");
  types.Add<game::core::SettingsButton>("SettingsButton");
  types.Add<game::core::ButtonsAction>("ButtonsAction");
  // Player and camera.
  types.Add<game::player::PlayerController>("PlayerController");
  // An empty class, registered because the level scenes carry it.
  types.Add<game::player::CharacterControll>("CharacterControll");
  // The string is separate from the class name: respelling it here would still compile but would
  // change the registered name.
  types.Add<game::player::CameraFallow>("CameraFallow");
  // PlayerController holds a reference to one of these and calls its CameraSet at the end of each
  // frame.
  types.Add<game::player::CameraController>("CameraController");
  types.Add<game::player::TransparentWalls>("TransparentWalls");
  // TransparentWalls also adds this one to walls from code while the level runs.
  types.Add<game::player::AddTransparent>("AddTransparent");
  // Theft.
  types.Add<game::theft::HiddenObjectAdd>("HiddenObjectAdd");
  types.Add<game::theft::ObjectLogic>("ObjectLogic");
  types.Add<game::theft::TargetObject>("TargetObject");
  types.Add<game::theft::CheckWon>("CheckWon");
  types.Add<game::theft::InteractionObjects>("InteractionObjects");
  // Residents.
  types.Add<game::residents::NpcController>("NpcController");
  types.Add<game::residents::StateDetection>("StateDetection");
  types.Add<game::residents::NpcDog>("NpcDog");
  types.Add<game::residents::PlayerCheckBot>("PlayerCheckBot");
  types.Add<game::residents::ResidentSight>("ResidentSight");
  types.Add<game::residents::ResidentMarks>("ResidentMarks");
  types.Add<game::residents::DogMark>("DogMark");
  // Auction.
  types.Add<game::auction::SwipeObjects>("SwipeObjects");
  types.Add<game::auction::MGAuction>("MGAuction");
  types.Add<game::auction::SellObject>("SellObject");
  types.Add<game::auction::LotView>("LotView");
  types.Add<game::auction::CloseAuction>("CloseAuction");
  // Sound and props.
  types.Add<game::audio::AudioPlay>("AudioPlay");
  // red and blue are reflected, so a pulse can start from values other than 1; ren is reflected
  // too, but OnStart overwrites it.
  types.Add<game::props::ColorAnimate>("ColorAnimate");
  types.Add<game::props::DemoSizeChanger>("DemoSizeChanger");
  // animName is its one reflected field; the 0.15 s delay is a constant and cannot be set per
  // door.
  types.Add<game::props::DoorLogic>("DoorLogic");
  // Declares no reflected fields of its own, so there is nothing to set per object.
  types.Add<game::props::HideOnStart>("HideOnStart");
  // Reflects the operation Swap and no fields. It finds its faces by child order, so child 0 must
  // be the "on" face and child 1 the "off" face.
  types.Add<game::props::ToggleFaces>("ToggleFaces");
  // Does its work in OnCreate and declares no fields; the layer number is a constant in its code.
  types.Add<game::props::SetPhysicsLayersMatrix>("SetPhysicsLayersMatrix");
  types.Add<game::props::UIinModel>("UIinModel");
  // Publisher services layer.
  types.Add<Quillmoor::Scripts::MyAnalytics::MyAnalytics>("MyAnalytics");
  types.Add<Quillmoor::Scripts::MyAnalytics::LevelLengthTimer>("LevelLengthTimer");
  // Namespace and class share one name here, as with MyAnalytics, so the qualified name repeats
  // it.
  types.Add<Quillmoor::Scripts::MyAds::MyAds>("MyAds");
  types.Add<Quillmoor::Scripts::MyAds::MyApplovin>("MyApplovin");
  // From here to MyBuildSettings the classes come from the Settings namespace, which the
  // registered names leave out.
  types.Add<Quillmoor::Scripts::Settings::MyAppsFlyer>("MyAppsFlyer");
  types.Add<Quillmoor::Scripts::Settings::MyFacebookAnalytics>("MyFacebookAnalytics");
  types.Add<Quillmoor::Scripts::Settings::MyFlurry>("MyFlurry");
  types.Add<Quillmoor::Scripts::Settings::MyGameAnalytics>("MyGameAnalytics");
  types.Add<Quillmoor::Scripts::Settings::MyTenjin>("MyTenjin");
  types.Add<Quillmoor::Scripts::Settings::MyIronSource>("MyIronSource");
  types.Add<Quillmoor::Scripts::Settings::MySuperSonic>("MySuperSonic");
  types.Add<Quillmoor::Scripts::Settings::MyPlayerSettings>("MyPlayerSettings");
  types.Add<Quillmoor::Scripts::Settings::MyProjectQuality>("MyProjectQuality");
  types.Add<Quillmoor::Scripts::Settings::MyQualitySettings>("MyQualitySettings");
  types.Add<Quillmoor::Scripts::Settings::MyBuildSettings>("MyBuildSettings");
  // The last two come from Utils, the namespace that also holds GlobalEvents, through which
  // PlayerController hears that a steal has ended.
  types.Add<Quillmoor::Scripts::Utils::DontDestroyOnLoad>("DontDestroyOnLoad");
  types.Add<Quillmoor::Scripts::Utils::GameInput>("GameInput");
}
