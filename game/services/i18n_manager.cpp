/*
 * Looks up the game's texts by key in a fixed two-language table and rewrites matching labels when
 * the language changes. Tr is the entry point for code that builds text: it goes through the
 * services' manager when one is registered and otherwise reads the English column. Awake restores
 * the saved choice without announcing it, while SetLanguage and NextLanguages both go through
 * Switch, which saves the choice, rewrites the labels and only then raises onLanguageChanged. The
 * position in _languages is the one piece of state that all of this follows.
 */
#include "game/services/i18n_manager.h"

#include "engine/resources/resources.h"
#include "engine/ui/text.h"
#include "game/base/a_data_manager.h"
#include "game/services/nv_manager.h"

namespace cf {

namespace {
// One row of the table. A third language takes more than a column here: TranslateIn and
// RetranslateTexts pick French for the code "fr" and English for anything else, and _languages
// must list the new code for it to be selectable.
struct Entry {
  const char* key;
  const char* en;
  const char* fr;
};
// Every text the game shows by itself.
const Entry kTexts[] = {
    {"play", "Play", "Jouer"},
    {"settings", "Settings", "Réglages"},
    {"choose_starter", "Choose your partner", "Choisis ton compagnon"},
    {"next", "Next", "Suivant"},
    {"retry", "Retry", "Réessayer"},
    {"win", "Victory!", "Victoire !"},
    {"lose", "Defeat...", "Défaite..."},
    {"loading", "Loading...", "Chargement..."},
    {"sound", "Sound", "Son"},
    {"music", "Music", "Musique"},
    {"vibration", "Vibration", "Vibration"},
    {"language", "Language", "Langue"},
    {"privacy", "Privacy", "Confidentialité"},
    {"close", "Close", "Fermer"},
    {"rate_title", "Do you like Critterfield?", "Tu aimes Critterfield ?"},
    {"rate_improve", "Tell us how to improve", "Dis-nous quoi améliorer"},
    {"submit", "Submit", "Envoyer"},
    {"heal", "Heal", "Soin"},
    {"boost", "Boost", "Boost"},
    {"capture", "Capture", "Capturer"},
    {"give_up", "Give up", "Abandonner"},
    {"second_chance", "Try again (ad)", "Réessayer (pub)"},
    {"ad_label", "Advertisement", "Publicité"},
    {"ad_close_in", "Close in", "Fermer dans"},
    {"ad_reward_in", "Reward in", "Récompense dans"},
    {"ad_reward_earned", "Reward earned!", "Récompense gagnée !"},
    {"ad_no_reward", "Close now: no reward", "Fermer : pas de récompense"},
    {"team", "Team", "Équipe"},
    {"storage", "Storage", "Réserve"},
    {"evolve", "Evolve", "Évoluer"},
    {"super_evolve", "Super", "Super"},
    {"ad_short", "AD", "PUB"},
    {"candy_hint", "drag onto a monster", "glisse sur un monstre"},
    {"evolution_title", "Evolution!", "Évolution !"},
    {"evolves_at", "Level:", "Niveau :"},
    {"register", "Register", "Registre"},
    {"dex_short", "Dex", "Dex"},
    {"no_evolution", "This species does not evolve.", "Cette espèce n'évolue pas."},
    {"level", "Lv", "Niv"},
    {"captured", "Captured!", "Capturé !"},
    {"failed", "It escaped!", "Il s'est échappé !"},
    {"trade", "Trade", "Échanger"},
    {"accept", "Accept", "Accepter"},
    {"refuse", "Refuse", "Refuser"},
    {"badges", "Badges", "Badges"},
    {"dex", "Critterdex", "Critterdex"},
    {"turn_phone", "Turn your phone upright to play", "Tourne ton téléphone à la verticale pour jouer"},
    {"partner", "Your partner: ", "Ton compagnon : "},
    {"your_team", "Your team", "Ton équipe"},
    {"loading_map", "Travelling to ", "En route vers "},
    {"wild_levels", "Wild monsters Lv ", "Monstres sauvages Niv "},
    // Trainers: each one's name and what it says on spotting the avatar.
    {"trainer_Meadow1", "Tom", "Tom"},
    {"trainer_Meadow1_line", "Hey, you! Let's battle!", "Hé, toi ! On se bat !"},
    {"trainer_Meadow2", "Lea", "Léa"},
    {"trainer_Meadow2_line", "My partner is ready for you!", "Mon compagnon est prêt pour toi !"},
    {"trainer_Forest1", "Hugo", "Hugo"},
    {"trainer_Forest1_line", "Nobody crosses my woods unchallenged!", "Personne ne traverse mes bois sans combattre !"},
    {"trainer_Forest2", "Maya", "Maya"},
    {"trainer_Forest2_line", "The trees told me you were coming.", "Les arbres m'ont dit que tu venais."},
    {"trainer_Champion1", "Sylvie, forest champion", "Sylvie, championne de la forêt"},
    {"trainer_Champion1_line", "Earn the Leaf badge!", "Gagne le badge Feuille !"},
    {"trainer_Shore1", "Marin", "Marin"},
    {"trainer_Shore1_line", "The tide is on my side!", "La marée est avec moi !"},
    {"trainer_Shore2", "Nina", "Nina"},
    {"trainer_Shore2_line", "Sand in your shoes? Let's fight!", "Du sable dans tes chaussures ? En garde !"},
    {"trainer_Champion2", "Corentin, shore champion", "Corentin, champion du rivage"},
    {"trainer_Champion2_line", "Win the Wave badge if you can!", "Gagne le badge Vague si tu peux !"},
    {"trainer_Snow1", "Boris", "Boris"},
    {"trainer_Snow1_line", "Cold hands, warm heart, strong team!", "Mains froides, cœur chaud, équipe solide !"},
    {"trainer_Snow2", "Elsa", "Elsa"},
    {"trainer_Snow2_line", "You won't melt my team!", "Tu ne feras pas fondre mon équipe !"},
    {"trainer_Champion3", "Neige, snow champion", "Neige, championne des neiges"},
    {"trainer_Champion3_line", "The Frost badge is earned, not given.", "Le badge Givre se mérite."},
    {"trainer_Town1", "Victor", "Victor"},
    {"trainer_Town1_line", "City trainers are the toughest!", "Les dresseurs de la ville sont les plus coriaces !"},
    {"trainer_Town2", "Chloe", "Chloé"},
    {"trainer_Town2_line", "Let's see what the road taught you.", "Voyons ce que la route t'a appris."},
    {"trainer_Champion4", "Max, town champion", "Max, champion de la ville"},
    {"trainer_Champion4_line", "Beat me for the Sun badge!", "Bats-moi pour le badge Soleil !"},
    {"on", "On", "Activé"},
    {"off", "Off", "Désactivé"},
    {"store", "Store", "Boutique"},
    {"back", "Back", "Retour"},
    {"take", "Take", "Prendre"},
    {"taken", "Taken", "Pris"},
    {"coins", "Coins", "Pièces"},
    {"store_berries", "Berry basket", "Panier de baies"},
    {"store_berries_text", "5 berries to help a capture", "5 baies pour aider une capture"},
    {"store_candies", "Candy bag", "Sac de bonbons"},
    {"store_candies_text", "3 candies for your team", "3 bonbons pour ton équipe"},
    {"store_monster", "A new friend", "Un nouvel ami"},
    {"store_monster_text", "A level 5 partner joins you", "Un compagnon niveau 5 te rejoint"},
    {"trade_offer", "Trade?", "Échange ?"},
    {"quality", "Quality", "Qualité"},
    {"load_scene", "Load", "Charger"},
};
}  // namespace

// Scans the table in order and returns the first row whose key matches, so a duplicate key further
// down would never be read. An unknown key comes back as it is, which makes a missing text visible
// on screen instead of blank: "heal_all" gives "heal_all".
std::string I18nManager::TranslateIn(const std::string& language, const std::string& key) {
  for (const auto& e : kTexts)
    if (key == e.key) return language == "fr" ? e.fr : e.en;
  return key;
}

// Registers with the services root, which has to be awake already; its execution order of -20 puts
// it ahead of this component's -14. The saved code then sets _current directly rather than through
// Switch, so start-up neither writes the save again nor raises onLanguageChanged. A saved "fr"
// gives _current 1; with no match it keeps its initial 0, English.
void I18nManager::Awake() {
  if (NVManager::instance) NVManager::instance->i18nManager = Ref<I18nManager>(this);
  std::string saved = ADataManager::GetString(LANGUAGE, "");
  if (!saved.empty()) {
    bool known = false;
    for (std::size_t i = 0; i < _languages.size(); ++i)
      if (_languages[i] == saved) {
        _current = static_cast<int>(i);
        known = true;
      }
    // An unknown code plays in English; the text is kept aside, never lost.
    if (!known) ADataManager::KeepDamaged(ADataManager::GetKey(LANGUAGE));
  }
}

// A code outside _languages is ignored: nothing is saved and no event is raised. Choosing the
// language already in use still saves and raises the event, though no label is rewritten.
void I18nManager::SetLanguage(const std::string& code) {
  for (std::size_t i = 0; i < _languages.size(); ++i)
    if (_languages[i] == code) {
      Switch(static_cast<int>(i));
      return;
    }
}

void I18nManager::NextLanguages() { Switch((_current + 1) % static_cast<int>(_languages.size())); }

void I18nManager::Switch(int index) {
  // Read before _current moves, because currentLanguage() follows it and RetranslateTexts needs
  // the old language to recognise its labels.
  const std::string from = currentLanguage();
  _current = index;
  ADataManager::SetString(LANGUAGE, currentLanguage());
  RetranslateTexts(from, currentLanguage());
  onLanguageChanged.Invoke();
}

void I18nManager::RetranslateTexts(const std::string& from, const std::string& to) {
  if (from == to) return;
  // Screens are built with the texts of the language of the day; any text
  // that reads as one of ours in the old language is one of ours, so every
  // visible (and hidden) label follows without each screen listening.
  for (Text* t : gameObject()->world().FindObjectsOfType<Text>(true)) {
    // Only a whole, exact match counts. "Settings" becomes "Réglages", but "Close in 3", put
    // together from a text and a number, matches no row and has to be rebuilt by its owner, as
    // HouseAdNetwork::Refresh does on each Update while an ad shows. If two rows shared a text in
    // one language and differed in the other, the earlier row would decide, so keep new texts
    // distinct.
    for (const auto& e : kTexts) {
      if (t->text == (from == "fr" ? e.fr : e.en)) {
        t->text = to == "fr" ? e.fr : e.en;
        // Without this stop, the new text could match a later row in the old language and be
        // translated twice.
        break;
      }
    }
  }
}

std::shared_ptr<Sprite> I18nManager::GetCurrentStrite() const {
  return Resources::Load<Sprite>("Flags/" + currentLanguage());
}

std::string I18nManager::Translate(const std::string& key) const { return TranslateIn(currentLanguage(), key); }

// Asks for the root on each call, since the instance belongs to the current world. Before the
// manager has registered, texts come out in English whatever language is saved.
std::string Tr(const std::string& key) {
  NVManager* nv = NVManager::instance.get();
  if (nv && nv->i18nManager) return nv->i18nManager->Translate(key);
  return I18nManager::TranslateIn("en", key);
}

}  // namespace cf
